/*
 * Converts an Alignment to and from indented JSON, and reads and writes it as a file. Encoding
 * records each side's image files with absolute and relative paths, pairs as canvas fractions with
 * pixel positions added for people, lines, parameters and view settings. When a model is chosen,
 * it also records the model and its fit. Decoding first refuses text that is not an alignment or
 * is of a newer format. It then runs the Read steps in turn on one JsonReader, stopping at the
 * first failure, whose message becomes the error. Saving first runs Unwritable, which checks many
 * of the same ranges the reader enforces. FindImage finds a recorded image by its recorded path,
 * then relative to the alignment file.
 */
#include "document/AlignmentFile.h"
#include "document/WholeFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

#include "document/FileHash.h"
#include "document/JsonReader.h"
#include "geometry/ImagePixels.h"
#include "interaction/LineStore.h"

namespace document {

namespace {

// Indexed by side, 0 blue and 1 red; the names are also the JSON keys.
const char* const SideNames[2] = {"blue", "red"};

QJsonArray Pair(double a, double b) { return QJsonArray{a, b}; }

// Without a shown image, such as a selection of -1 or one outside the list, this gives a default
// frame; EncodeAlignment checks valid() before it writes pixel positions.
geometry::ImageFrame FrameOf(const SideImages& images) {
    if (images.selected < 0 || images.selected >= static_cast<int>(images.files.size())) return {};
    const ImageRecord& shown = images.files[images.selected];
    // The recorded width and height are upright as shown, so the pixel positions refer to the
    // image after its turns.
    return {static_cast<double>(shown.width), static_cast<double>(shown.height)};
}

// The model, its options and its fit in force: the pairs it was fitted to (what the reader
// fits again), its coefficients and its description (for people and other programs).
QJsonObject EncodeModel(const geometry::ChosenModel& model) {
    // Dereferences kind without a check; EncodeAlignment calls this only when a.model.kind is set.
    QJsonObject out{{"model", geometry::ModelKey(*model.kind)}, {"smoothing", model.smoothing}};
    if (!model.fit) return out;
    QJsonArray points, coefficients;
    const auto& p = model.fit->pairs;
    // The fit holds four parallel vectors, and index i of each forms one four-number row, the same
    // layout ReadModel reads back.
    for (std::size_t i = 0; i < p[0].size(); ++i) points.append(QJsonArray{p[0][i], p[1][i], p[2][i], p[3][i]});
    // With no mapping, the coefficients stay an empty array and the description an empty text.
    if (const auto* fitted = model.fit->mapping.get())
        for (double c : geometry::CoefficientsOf(*fitted)) coefficients.append(c);
    out["fitted"] = QJsonObject{{"model", geometry::ModelKey(model.fit->kind)},
                                {"controlPoints", points},
                                {"coefficients", coefficients},
                                {"description", model.fit->mapping
                                                    ? QString::fromStdString(geometry::Describe(*model.fit->mapping))
                                                    : QString()}};
    return out;
}

}  // namespace

QByteArray EncodeAlignment(const Alignment& a, const QString& filePath) {
    // The folder of the file being written, so relativePath is correct for where this file goes;
    // the same alignment saved elsewhere gets other relative paths.
    const QDir folder = QFileInfo(filePath).absoluteDir();
    QJsonObject images;
    for (int side = 0; side < 2; ++side) {
        QJsonArray files;
        for (const ImageRecord& image : a.images[side].files) {
            // A relative image path is made absolute against the current directory at the time of
            // encoding.
            const QString absolute = QFileInfo(image.path).absoluteFilePath();
            files.append(QJsonObject{
                {"path", absolute},
                {"relativePath", folder.relativeFilePath(absolute)},
                {"width", image.width},
                {"height", image.height},
                {"sha256", image.sha256},
                {"quarterTurnsClockwise", image.orientation.quarterTurns},
                {"mirrored", image.orientation.mirrored},
            });
        }
        // selected is written as stored; WriteAlignmentFile has already checked it against the
        // file list.
        images[SideNames[side]] = QJsonObject{{"selected", a.images[side].selected}, {"files", files}};
    }

    // Canvas fractions are what the program reads; the image pixels are there for people.
    const std::array<geometry::ImageFrame, 2> frames{FrameOf(a.images[0]), FrameOf(a.images[1])};
    QJsonArray pairs;
    for (int k = 0; k < a.pairCount(); ++k) {
        QJsonObject pair;
        for (int side = 0; side < 2; ++side) {
            const double x = a.pointX[side][k], y = a.pointY[side][k];
            pair[SideNames[side]] = Pair(x, y);
            // Pixel positions appear only for a side with a valid shown image; the reader ignores
            // them and uses the fractions.
            if (frames[side].valid())
                pair[QString(SideNames[side]) + "Pixels"] = Pair(frames[side].pixelX(x), frames[side].pixelY(y));
        }
        const PairFlags flags = a.flags(k);
        // Only flags that differ from PairFlags{} are written, so plain pairs stay short, and the
        // reader's defaults restore them.
        if (!flags.used) pair["used"] = false;
        if (flags.placedSide >= 0) pair["placedByProgram"] = SideNames[flags.placedSide];
        pairs.append(pair);
    }

    QJsonObject lines;
    for (int side = 0; side < 2; ++side) {
        QJsonArray segments;
        for (const geometry::Segment& s : a.lines[side])
            segments.append(QJsonArray{s[0], s[1], s[2], s[3], s[geometry::StrokeStart] != 0.0 ? 1 : 0});
        lines[SideNames[side]] = segments;
    }

    QJsonArray parameters, fields;
    for (double value : a.parameters) parameters.append(value);
    for (const QString& text : a.fieldTexts) fields.append(text);

    const QJsonObject root{
        {"format", FormatName},
        {"version", FormatVersion},
        {"images", images},
        {"pairCount", a.pairCount()},
        {"pairs", pairs},
        {"lines", lines},
        {"parameters", parameters},
        {"parameterFields", fields},
        {"fitResult", a.fitResult},
        {"view", QJsonObject{{"displaySize", a.view.displaySize},
                             {"pen", a.view.pen},
                             {"smoothLines", a.view.smoothLines},
                             {"autoFit", a.view.autoFit},
                             {"drawReversed", a.view.drawReversed},
                             {"mode", a.view.mode}}},
    };
    QJsonObject written = root;
    // A file without a chosen model gets PlainFormatVersion and no transformModel; ReadModel then
    // takes the twelve parameters as the transform.
    if (a.model.kind) {
        written["version"] = FormatVersion;
        written["transformModel"] = EncodeModel(a.model);
    } else {
        written["version"] = PlainFormatVersion;
    }
    // Written only when non-empty, so files with no saved name carry no savedAs key.
    if (!a.savedAs.isEmpty()) written["savedAs"] = a.savedAs;
    return QJsonDocument(written).toJson(QJsonDocument::Indented);
}

namespace {

// Each side needs a files array. Each file needs a path, and a width and height from 1 to 2^30.
// relativePath, sha256, turns and mirrored are optional and keep their ImageRecord defaults when
// absent.
bool ReadImages(JsonReader& r, const QJsonObject& root, Alignment& a) {
    QJsonValue value;
    QJsonObject images;
    if (!r.require(root, "images", "", value) || !r.object(value, "images", images)) return false;
    for (int side = 0; side < 2; ++side) {
        const QString where = QStringLiteral("images.") + SideNames[side];
        QJsonObject sideObject;
        QJsonArray files;
        if (!r.require(images, SideNames[side], "images", value) || !r.object(value, where, sideObject)) return false;
        if (!r.require(sideObject, "files", where, value) || !r.array(value, where + ".files", files)) return false;
        SideImages& out = a.images[side];
        for (qsizetype i = 0; i < files.size(); ++i) {
            const QString at = QStringLiteral("%1.files[%2]").arg(where).arg(i);
            QJsonObject file;
            if (!r.object(files[i], at, file)) return false;
            ImageRecord image;
            if (!r.require(file, "path", at, value) || !r.string(value, at + ".path", image.path)) return false;
            if (file.contains("relativePath") && !r.string(file["relativePath"], at + ".relativePath", image.relativePath))
                return false;
            if (!r.require(file, "width", at, value) || !r.integer(value, at + ".width", 1, 1 << 30, image.width)) return false;
            if (!r.require(file, "height", at, value) || !r.integer(value, at + ".height", 1, 1 << 30, image.height))
                return false;
            if (file.contains("sha256")) {
                if (!r.string(file["sha256"], at + ".sha256", image.sha256)) return false;
                // Hexadecimal digits in either case, as other programs write them.
                image.sha256 = image.sha256.toLower();
                // The pattern also matches an empty text, which is kept as is and which FindImage
                // treats as no recorded hash.
                static const QRegularExpression hex(QStringLiteral("^([0-9a-f]{64})?$"));
                if (!hex.match(image.sha256).hasMatch())
                    return r.fail(JsonReader::Quoted(at + ".sha256"), "is not a SHA-256 (64 hexadecimal digits)");
            }
            if (file.contains("quarterTurnsClockwise") &&
                !r.integer(file["quarterTurnsClockwise"], at + ".quarterTurnsClockwise", 0, 3, image.orientation.quarterTurns))
                return false;
            if (file.contains("mirrored") && !r.boolean(file["mirrored"], at + ".mirrored", image.orientation.mirrored))
                return false;
            out.files.push_back(image);
        }
        // The default selection is 0 with files and -1 without. A given value must lie from 0 to
        // last, for example 0 to 2 for three files; with no files, only -1 passes.
        const int last = static_cast<int>(out.files.size()) - 1;
        out.selected = last >= 0 ? 0 : -1;
        if (sideObject.contains("selected") &&
            !r.integer(sideObject["selected"], where + ".selected", last >= 0 ? 0 : -1, last, out.selected))
            return false;
    }
    return true;
}

bool ReadPairs(JsonReader& r, const QJsonObject& root, Alignment& a) {
    QJsonValue value;
    int count = 0;
    // pairCount is required and may not be negative.
    if (!r.require(root, "pairCount", "", value) || !r.integer(value, "pairCount", 0, INT_MAX, count)) return false;
    // The cap is checked before the point lists are resized to count.
    if (count > MaxPairs)
        return r.fail("", QStringLiteral("it holds %1 pairs, more than the %2 this program reads").arg(count).arg(MaxPairs));
    QJsonArray pairs;
    if (!r.require(root, "pairs", "", value) || !r.array(value, "pairs", pairs)) return false;
    // pairCount 3 with a list of 4 entries fails, so a count and a list that disagree are never
    // both trusted.
    if (pairs.size() != count)
        return r.fail("", QStringLiteral("“pairCount” says %1 pairs but the list holds %2").arg(count).arg(pairs.size()));
    for (int side = 0; side < 2; ++side) {
        a.pointX[side].resize(count);
        a.pointY[side].resize(count);
    }
    for (int k = 0; k < count; ++k) {
        auto at = [k] { return QStringLiteral("pairs[%1]").arg(k); };
        QJsonObject notAnObject;
        // For a non-object, r.object is called only to report the error, and its result is
        // returned.
        if (!pairs[k].isObject()) return r.object(pairs[k], at(), notAnObject);
        const QJsonObject pair = pairs[k].toObject();
        for (int side = 0; side < 2; ++side) {
            double xy[2];
            const auto it = pair.find(QLatin1StringView(SideNames[side]));
            // A missing side key is reported through require, naming the pair.
            if (it == pair.end()) return r.require(pair, SideNames[side], at(), value);
            if (!r.numbersAt(*it, [&] { return at() + "." + SideNames[side]; }, 2, xy)) return false;
            a.pointX[side][k] = xy[0];
            a.pointY[side][k] = xy[1];
        }
        PairFlags flags;
        if (pair.contains("used") && !r.boolean(pair["used"], at() + ".used", flags.used)) return false;
        if (pair.contains("placedByProgram")) {
            const QString placed = pair["placedByProgram"].toString();
            // A text other than "blue" or "red", or a value that is not a string (which toString
            // gives as empty), becomes -2 and fails.
            flags.placedSide = placed == "blue" ? 0 : placed == "red" ? 1 : -2;
            if (flags.placedSide == -2) return r.fail(JsonReader::Quoted(at() + ".placedByProgram"), "is not \"blue\" or \"red\"");
        }
        // pairFlags grows to the full count only when some pair has non-plain flags. With only
        // plain pairs it stays empty, which Alignment::flags and == read as all plain.
        if (flags != PairFlags{}) {
            a.pairFlags.resize(count);
            a.pairFlags[k] = flags;
        }
    }
    return true;
}

bool ReadLines(JsonReader& r, const QJsonObject& root, Alignment& a) {
    QJsonValue value;
    QJsonObject lines;
    if (!r.require(root, "lines", "", value) || !r.object(value, "lines", lines)) return false;
    // A side may hold one segment more than LineStore's highest segment index.
    constexpr int MaxSegments = interaction::LineStore::MaxSegmentIndex + 1;
    for (int side = 0; side < 2; ++side) {
        const QString where = QStringLiteral("lines.") + SideNames[side];
        QJsonArray segments;
        if (!r.require(lines, SideNames[side], "lines", value) || !r.array(value, where, segments)) return false;
        if (segments.size() > MaxSegments)
            return r.fail(JsonReader::Quoted(where), QStringLiteral("holds %1 segments; a side holds at most %2")
                                                     .arg(segments.size()).arg(MaxSegments));
        // The list is sized before reading; if a segment fails, DecodeAlignment throws away the
        // whole partly filled alignment.
        a.lines[side].resize(segments.size());
        for (qsizetype i = 0; i < segments.size(); ++i) {
            auto at = [&] { return QStringLiteral("%1[%2]").arg(where).arg(i); };
            geometry::Segment& s = a.lines[side][i];
            // Five numbers per segment, the fifth being the stroke flag checked next.
            if (!r.numbersAt(segments[i], at, 5, s.data())) return false;
            if (s[geometry::StrokeStart] != 0.0 && s[geometry::StrokeStart] != 1.0)
                return r.fail(JsonReader::Quoted(at()), "does not end in 0 or 1 (continues or begins a stroke)");
        }
    }
    return true;
}

bool ReadSettings(JsonReader& r, const QJsonObject& root, Alignment& a) {
    QJsonValue value;
    // Exactly twelve parameters are required.
    if (!r.require(root, "parameters", "", value) || !r.numbers(value, "parameters", 12, a.parameters.data()))
        return false;
    if (root.contains("parameterFields")) {
        QJsonArray fields;
        if (!r.array(root["parameterFields"], "parameterFields", fields)) return false;
        // parameterFields is optional, but when present it must hold exactly twelve texts, one per
        // parameter.
        if (fields.size() != 12) return r.fail("“parameterFields”", "does not hold 12 texts");
        for (int i = 0; i < 12; ++i)
            if (!r.string(fields[i], QStringLiteral("parameterFields[%1]").arg(i), a.fieldTexts[i])) return false;
    }
    if (root.contains("fitResult") && !r.string(root["fitResult"], "fitResult", a.fitResult)) return false;
    if (root.contains("savedAs") && !r.string(root["savedAs"], "savedAs", a.savedAs)) return false;
    // With no view object, every ViewSettings default stays.
    if (!root.contains("view")) return true;
    QJsonObject view;
    if (!r.object(root["view"], "view", view)) return false;
    ViewSettings& v = a.view;
    if (view.contains("displaySize")) {
        // The range check lets 300 through, so the next test rejects every value other than 256,
        // 512 and 1024.
        if (!r.integer(view["displaySize"], "view.displaySize", 256, 1024, v.displaySize)) return false;
        if (v.displaySize != 256 && v.displaySize != 512 && v.displaySize != 1024)
            return r.fail("“view.displaySize”", "is not 256, 512 or 1024");
    }
    if (view.contains("pen") && !r.integer(view["pen"], "view.pen", 1, 3, v.pen)) return false;
    if (view.contains("mode") && !r.integer(view["mode"], "view.mode", 0, 2, v.mode)) return false;
    if (view.contains("smoothLines") && !r.boolean(view["smoothLines"], "view.smoothLines", v.smoothLines)) return false;
    if (view.contains("autoFit") && !r.boolean(view["autoFit"], "view.autoFit", v.autoFit)) return false;
    if (view.contains("drawReversed") && !r.boolean(view["drawReversed"], "view.drawReversed", v.drawReversed))
        return false;
    return true;
}

bool ReadModelKind(JsonReader& r, const QJsonObject& object, const QString& where, geometry::ModelKind& kind) {
    QJsonValue value;
    QString key;
    if (!r.require(object, "model", where, value) || !r.string(value, where + ".model", key)) return false;
    // A key this build does not know fails with a message that repeats the key.
    const auto known = geometry::ModelOfKey(key.toStdString());
    if (!known) return r.fail(JsonReader::Quoted(where + ".model"), QStringLiteral("is “%1”, not a transform model this "
                                                                                "Tessaro knows").arg(key));
    kind = *known;
    return true;
}

bool ReadModel(JsonReader& r, const QJsonObject& root, Alignment& a) {
    // Without transformModel, a.model stays unchosen.
    if (!root.contains("transformModel")) return true;  // the twelve parameters
    QJsonObject model;
    if (!r.object(root["transformModel"], "transformModel", model)) return false;
    geometry::ModelKind kind{};
    if (!ReadModelKind(r, model, "transformModel", kind)) return false;
    geometry::ChosenModel& chosen = a.model;
    chosen.kind = kind;
    if (model.contains("smoothing")) {
        // smoothing is optional and keeps ChosenModel's default when absent; a negative value is
        // refused.
        if (!r.number(model["smoothing"], "transformModel.smoothing", chosen.smoothing)) return false;
        if (chosen.smoothing < 0) return r.fail("“transformModel.smoothing”", "is negative");
    }
    // A chosen model with no fit is valid and ends here.
    if (!model.contains("fitted")) return true;
    QJsonObject fitted;
    QJsonArray points;
    geometry::ModelKind fittedKind{};
    if (!r.object(model["fitted"], "transformModel.fitted", fitted) ||
        !ReadModelKind(r, fitted, "transformModel.fitted", fittedKind))
        return false;
    QJsonValue value;
    if (!r.require(fitted, "controlPoints", "transformModel.fitted", value) ||
        !r.array(value, "transformModel.fitted.controlPoints", points))
        return false;
    if (points.size() > MaxPairs)
        return r.fail("“transformModel.fitted.controlPoints”", QStringLiteral("holds more than %1 points").arg(MaxPairs));
    // Four parallel lists, the layout EncodeModel wrote one row at a time.
    std::array<std::vector<double>, 4> pairs;
    for (qsizetype i = 0; i < points.size(); ++i) {
        double point[4];
        if (!r.numbersAt(points[i], [&] { return QStringLiteral("transformModel.fitted.controlPoints[%1]").arg(i); }, 4,
                         point))
            return false;
        for (int k = 0; k < 4; ++k) pairs[k].push_back(point[k]);
    }
    // The fit is rebuilt from the control points with Remake; the stored coefficients and
    // description are not read. A non-empty returned text describes the failure.
    if (const std::string problem = geometry::Remake(chosen, fittedKind, std::move(pairs)); !problem.empty()) {
        const QString name = geometry::ModelName(fittedKind);
        // A name starting with a capital A, E, I, O or U gets "an", any other gets "a".
        const bool vowel = QStringLiteral("AEIOU").contains(name.front());
        return r.fail("“transformModel.fitted.controlPoints”",
                      QStringLiteral("do not determine %1 %2 map: %3")
                          .arg(vowel ? "an" : "a", name, QString::fromStdString(problem)));
    }
    return true;
}

}  // namespace

// A zero byte is reported as damage when the trimmed text starts with '{', and as "not an
// alignment file" otherwise.
DecodedAlignment DecodeAlignment(const QByteArray& text) {
    // JSON holds no zero byte: the parser would call the text cut short there.
    if (const qsizetype zero = text.indexOf('\0'); zero >= 0)
        return {std::nullopt, text.trimmed().startsWith('{')
                                  ? QStringLiteral("the text is damaged: it holds a zero byte at byte %1").arg(zero)
                                  : QStringLiteral("it is not an alignment file")};
    QJsonParseError parse;
    const QJsonDocument json = QJsonDocument::fromJson(text, &parse);
    if (parse.error != QJsonParseError::NoError) {
        // The parse counts as cut short when it stops at or past the end of the trimmed text, or
        // finds an unterminated object, array or string. A file truncated inside a string is
        // therefore called incomplete, not damaged.
        const bool cut = parse.offset >= text.trimmed().size() || parse.error == QJsonParseError::UnterminatedObject ||
                         parse.error == QJsonParseError::UnterminatedArray ||
                         parse.error == QJsonParseError::UnterminatedString;
        // Whatever the parse error, text that does not start with '{' is reported as not an
        // alignment file.
        if (!text.trimmed().startsWith('{')) return {std::nullopt, "it is not an alignment file"};
        return {std::nullopt, cut ? QStringLiteral("the file is incomplete (cut short at byte %1)").arg(parse.offset)
                                  : QStringLiteral("the text is damaged at byte %1 (%2)")
                                        .arg(parse.offset).arg(parse.errorString())};
    }
    // For a document that is not an object, object() gives an empty object; the isObject test in
    // the next check refuses it.
    const QJsonObject root = json.object();
    if (!json.isObject() || root.value("format").toString() != FormatName)
        return {std::nullopt, "it is not an alignment file"};
    JsonReader r;
    int version = 0;
    // version must be an integer of at least 1. Older versions are read, and only versions above
    // FormatVersion are refused.
    if (!r.integer(root.value("version"), "version", 1, INT_MAX, version)) return {std::nullopt, r.error};
    if (version > FormatVersion)
        return {std::nullopt, QStringLiteral("it was written by a newer Tessaro (format version %1; this one reads "
                                             "version %2)").arg(version).arg(FormatVersion)};
    Alignment a;
    // The steps run in this order and stop at the first failure, whose message is in r.error.
    if (!ReadImages(r, root, a) || !ReadPairs(r, root, a) || !ReadLines(r, root, a) || !ReadSettings(r, root, a) ||
        !ReadModel(r, root, a))
        return {std::nullopt, r.error};
    // The error text is empty on success.
    return {std::move(a), {}};
}

DecodedAlignment ReadAlignmentFile(const QString& path) {
    const QFileInfo info(path);
    if (!info.exists()) return {std::nullopt, "there is no such file"};
    if (!info.isFile()) return {std::nullopt, "it is not a file"};
    // The size is checked before any byte is read. The shown sizes are whole megabytes rounded
    // down by the shift, so a 1.5 MB file shows as 1.
    if (info.size() > MaxFileBytes)
        return {std::nullopt, QStringLiteral("it is too large (%1 MB; an alignment file holds at most %2 MB)")
                                  .arg(info.size() >> 20).arg(MaxFileBytes >> 20)};
    QFile file(path);
    // QFile's own error text explains a file that exists but cannot be opened.
    if (!file.open(QIODevice::ReadOnly)) return {std::nullopt, file.errorString()};
    return DecodeAlignment(file.readAll());
}

// Returns the first problem found, as a clause for "it cannot be saved as it is: …", or an empty
// text when there is none.
QString Unwritable(const Alignment& a) {
    auto finite = [](const auto& values) {
        return std::all_of(std::begin(values), std::end(values), [](double v) { return std::isfinite(v); });
    };
    for (int side = 0; side < 2; ++side) {
        const SideImages& images = a.images[side];
        // The selection must be -1 with no files, or from 0 to size − 1 otherwise, matching
        // ReadImages.
        if (images.selected < (images.files.empty() ? -1 : 0) || images.selected >= int(images.files.size()))
            return QStringLiteral("the %1 side's selected image is not one of its files").arg(SideNames[side]);
        for (const ImageRecord& image : images.files)
            if (image.width < 1 || image.height < 1 || image.width > (1 << 30) || image.height > (1 << 30) ||
                image.orientation.quarterTurns < 0 || image.orientation.quarterTurns > 3)
                return QStringLiteral("the %1 image “%2” has no valid size or turn").arg(SideNames[side], image.path);
        // Each side's x and y lists must have as many entries as blue's x list, so every pair has
        // a point on both sides.
        if (a.pointX[side].size() != a.pointX[0].size() || a.pointY[side].size() != a.pointX[0].size())
            return QStringLiteral("its pairs do not have a point on both sides");
        if (!finite(a.pointX[side]) || !finite(a.pointY[side]))
            return QStringLiteral("a %1 point is not at a finite position").arg(SideNames[side]);
        if (a.lines[side].size() > std::size_t(interaction::LineStore::MaxSegmentIndex + 1))
            return QStringLiteral("the %1 side has more line segments than a file holds").arg(SideNames[side]);
        // Segments must be finite and end in 0 or 1, the same rule ReadLines applies.
        for (const geometry::Segment& s : a.lines[side])
            if (!finite(s) || (s[geometry::StrokeStart] != 0.0 && s[geometry::StrokeStart] != 1.0))
                return QStringLiteral("a %1 line segment is not at a finite position").arg(SideNames[side]);
    }
    if (a.pairCount() > MaxPairs) return QStringLiteral("it holds more than %1 pairs").arg(MaxPairs);
    if (!finite(a.parameters)) return QStringLiteral("a parameter is not a finite number");
    // smoothing is checked only when a model is chosen, because only then is it written.
    if (a.model.kind && !(std::isfinite(a.model.smoothing) && a.model.smoothing >= 0))
        return QStringLiteral("the spline's smoothing factor is not a finite number of 0 or more");
    const ViewSettings& v = a.view;
    // The same view ranges that ReadSettings accepts.
    if ((v.displaySize != 256 && v.displaySize != 512 && v.displaySize != 1024) || v.pen < 1 || v.pen > 3 ||
        v.mode < 0 || v.mode > 2)
        return QStringLiteral("its view settings are out of range");
    return {};
}

// Returns the refusal from Unwritable, or else whatever WriteWholeFile returns for the encoded
// text.
QString WriteAlignmentFile(const QString& path, const Alignment& alignment) {
    if (const QString unwritable = Unwritable(alignment); !unwritable.isEmpty())
        return QStringLiteral("it cannot be saved as it is: %1").arg(unwritable);
    return WriteWholeFile(path, EncodeAlignment(alignment, path));
}

// Gives up to two existing files: the recorded path first, then relativePath resolved from the
// alignment file's folder. When both name the same file, it is listed once.
QStringList ImageCandidates(const ImageRecord& image, const QString& alignmentPath) {
    QStringList found;
    if (!image.path.isEmpty() && QFileInfo(image.path).isFile()) found << QFileInfo(image.path).absoluteFilePath();
    if (!image.relativePath.isEmpty()) {
        const QFileInfo moved(QFileInfo(alignmentPath).absoluteDir().absoluteFilePath(image.relativePath));
        if (moved.isFile() && !found.contains(moved.absoluteFilePath())) found << moved.absoluteFilePath();
    }
    return found;
}

QString FindImage(const ImageRecord& image, const QString& alignmentPath, bool* changed) {
    const QStringList candidates = ImageCandidates(image, alignmentPath);
    // changed may be null; when given, it is cleared first.
    if (changed) *changed = false;
    // Candidates are tried in ImageCandidates' order. With no recorded hash, the first existing
    // file is taken; otherwise, the first whose hash matches.
    for (const QString& candidate : candidates)
        if (image.sha256.isEmpty() || Sha256OfFile(candidate) == image.sha256) return candidate;
    // changed is true only when some file existed but none matched, so callers can tell a changed
    // image from a missing one.
    if (changed) *changed = !candidates.isEmpty();
    return {};
}

}  // namespace document
