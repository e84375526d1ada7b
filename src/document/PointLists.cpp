#include "document/PointLists.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringList>
#include <algorithm>
#include <charconv>
#include <cmath>

#include "document/AlignmentFile.h"

namespace document {

namespace {

// The shortest text that reads back as the same double.
QByteArray Number(double value) {
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QByteArray(buffer, ec == std::errc() ? end - buffer : 0);
}

enum Column { PairNumber, BlueX, BlueY, RedX, RedY, BlueFx, BlueFy, RedFx, RedFy, Enable, ColumnCount };

const char* const ColumnNames[ColumnCount] = {"pair", "blue x", "blue y", "red x", "red y", "blue canvas x",
                                               "blue canvas y", "red canvas x", "red canvas y", "enable"};

}  // namespace

QByteArray WritePointsCsv(const PointList& points, const Frames& frames) {
    QByteArray out = "pair,blue_x,blue_y,red_x,red_y,blue_canvas_x,blue_canvas_y,red_canvas_x,red_canvas_y,used\n";
    for (int k = 0; k < points.size(); ++k) {
        out += QByteArray::number(k + 1);
        for (int side = 0; side < 2; ++side) {
            const bool pixels = frames[side].valid();
            out += ',' + (pixels ? Number(frames[side].pixelX(points.x[side][k])) : QByteArray());
            out += ',' + (pixels ? Number(frames[side].pixelY(points.y[side][k])) : QByteArray());
        }
        for (int side = 0; side < 2; ++side) out += ',' + Number(points.x[side][k]) + ',' + Number(points.y[side][k]);
        out += points.isUsed(k) ? ",1\n" : ",0\n";
    }
    return out;
}

namespace {
// A shown image pixel in the file's stored grid, and back.
void ShownToStored(const geometry::ImageFrame& shown, const geometry::Orientation& stored, double& x, double& y) {
    stored.inverse().map(x, y, shown.width, shown.height);
}
void StoredToShown(const geometry::ImageFrame& shown, const geometry::Orientation& stored, double& x, double& y) {
    // The stored grid's size: the shown one, its edges swapped back by an odd number of turns.
    const bool swapped = stored.swapsEdges();
    stored.map(x, y, swapped ? shown.height : shown.width, swapped ? shown.width : shown.height);
}
}  // namespace

QByteArray WriteGcpPoints(const PointList& points, const Frames& frames, const StoredOrientations& stored) {
    QByteArray out = "mapX,mapY,sourceX,sourceY,enable,dX,dY,residual\n";
    for (int k = 0; k < points.size(); ++k) {
        double sourceX = 0, sourceY = 0;
        for (int side = 0; side < 2; ++side) {
            double x = frames[side].pixelX(points.x[side][k]), y = frames[side].pixelY(points.y[side][k]);
            ShownToStored(frames[side], stored[side], x, y);
            out += Number(x) + ',' + Number(-y) + (side == 0 ? "," : "");
            sourceX = x, sourceY = -y;
        }
        out += points.isUsed(k) ? ",1" : ",0";
        if (k < static_cast<int>(points.mappedX.size()) && std::isfinite(points.mappedX[k]) &&
            std::isfinite(points.mappedY[k])) {
            // The residual in the red file's pixels, from the red point to where the transform
            // puts the blue one, in the same grid and sense as the point's own columns.
            double x = frames[1].pixelX(points.mappedX[k]), y = frames[1].pixelY(points.mappedY[k]);
            ShownToStored(frames[1], stored[1], x, y);
            const double dx = x - sourceX, dy = -y - sourceY;
            out += ',' + Number(dx) + ',' + Number(dy) + ',' + Number(std::hypot(dx, dy)) + '\n';
        } else if (k < static_cast<int>(points.mappedX.size())) {
            out += ",,,\n";  // the transform gives the blue point no place: no figure
        } else {
            out += ",0,0,0\n";
        }
    }
    return out;
}

namespace {

// Splits one line into fields: separator outside quotes; "" inside quotes is one quote. A quote
// may only open a field and close it: `6"0"` is malformed, not 60. False for a malformed line.
bool SplitFields(const QString& line, QChar separator, QStringList& fields) {
    QString field;
    bool quoted = false, wasQuoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
                wasQuoted = true;
            } else {
                field += c;
            }
        } else if (c == separator) {
            fields << field.trimmed();
            field.clear();
            wasQuoted = false;
        } else if (c == '"') {
            if (wasQuoted || !field.trimmed().isEmpty()) return false;
            quoted = true;
        } else if (wasQuoted && !c.isSpace()) {
            return false;
        } else {
            field += c;
        }
    }
    if (quoted) return false;
    fields << field.trimmed();
    return true;
}

// A field as a message quotes it: a few dozen characters at most, whatever the file holds.
QString Quoted(const QString& field) {
    constexpr qsizetype Shown = 40;
    return field.size() <= Shown ? field : field.left(Shown) + QStringLiteral("…");
}

// The text of the file: UTF-8, or UTF-16 and UTF-32 where a byte-order mark (or the zero bytes
// of UTF-16 text without one) says so.
std::optional<QString> DecodedText(const QByteArray& bytes) {
    std::optional<QStringConverter::Encoding> encoding = QStringConverter::encodingForData(bytes);
    if (!encoding && bytes.size() >= 2 && (bytes[0] == 0) != (bytes[1] == 0))
        encoding = bytes[0] == 0 ? QStringConverter::Utf16BE : QStringConverter::Utf16LE;
    QStringDecoder decoder(encoding.value_or(QStringConverter::Utf8));
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) return std::nullopt;
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    return text;
}

std::optional<double> ParseNumber(QString text, bool decimalComma) {
    if (decimalComma) text.replace(',', '.');
    const QByteArray bytes = text.trimmed().toLatin1();
    if (bytes.isEmpty()) return std::nullopt;
    const char* begin = bytes.constData() + (bytes.startsWith('+') ? 1 : 0);
    double value = 0;
    const auto [end, ec] = std::from_chars(begin, bytes.constData() + bytes.size(), value);
    if (ec != std::errc() || end != bytes.constData() + bytes.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

QString Normalised(QString name) {
    name = name.toLower();
    name.remove(' ');
    name.remove('_');
    name.remove('-');
    return name;
}

// Which column of the file holds each of ours; -1 where it has none.
struct Layout {
    std::array<int, ColumnCount> at;
    bool gcp = false;  // map/source columns with rows negative
    Layout() { at.fill(-1); }
};

std::optional<Layout> LayoutFromHeader(const QStringList& header) {
    static const QHash<QString, int> ours{
        {"pair", PairNumber},       {"bluex", BlueX},          {"bluey", BlueY},
        {"redx", RedX},             {"redy", RedY},            {"bluecanvasx", BlueFx},
        {"bluecanvasy", BlueFy},    {"redcanvasx", RedFx},     {"redcanvasy", RedFy},
        {"used", Enable},
    };
    static const QHash<QString, int> gcp{{"mapx", BlueX},    {"mapy", BlueY},    {"sourcex", RedX}, {"sourcey", RedY},
                                         {"pixelx", RedX},   {"pixely", RedY},   {"enable", Enable}};
    Layout layout;
    layout.gcp = header.contains("mapX", Qt::CaseInsensitive);
    const QHash<QString, int>& names = layout.gcp ? gcp : ours;
    for (int i = 0; i < header.size(); ++i) {
        const auto it = names.find(Normalised(header[i]));
        if (it != names.end() && layout.at[*it] < 0) layout.at[*it] = i;
    }
    return layout;
}

std::optional<Layout> LayoutFromWidth(qsizetype width) {
    Layout layout;
    const int first = width == 5 || width == 9 ? 1 : 0;
    if (width != 4 && width != 5 && width != 9) return std::nullopt;
    if (first) layout.at[PairNumber] = 0;
    for (int c = BlueX; c <= RedY; ++c) layout.at[c] = first + c - BlueX;
    if (width == 9)
        for (int c = BlueFx; c <= RedFy; ++c) layout.at[c] = c;
    return layout;
}

}  // namespace

namespace {
// A point must lie where the window can show and reach it: on its image's canvas (the image,
// and beside a narrow one the square around it, where a pair may be put or kept when its image
// changed), within a small margin for a point on the edge, rounded. A list written for another
// image or in map units is refused rather than making pairs no one can see.
constexpr double MarginOfEdge = 0.01;
bool OnCanvas(double x, double y) {
    return x >= -MarginOfEdge && x <= 1 + MarginOfEdge && y >= -MarginOfEdge && y <= 1 + MarginOfEdge;
}
}  // namespace

ImportedPoints ReadPointList(const QByteArray& bytes, const Frames& frames, const StoredOrientations& stored) {
    ImportedPoints result;
    auto refuse = [&](int line, const QString& what) {
        result.error = line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(what) : what;
        return result;
    };
    const std::optional<QString> text = DecodedText(bytes);
    if (!text) return refuse(0, QStringLiteral("it is not text (neither UTF-8 nor UTF-16)"));
    if (text->contains(QChar(0))) return refuse(0, QStringLiteral("it holds a zero byte, so it is not a text file"));
    // Line ends of any system: CR LF, LF, or CR alone.
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text->split(lineEnd);

    QChar separator;
    bool decimalComma = false;
    std::optional<Layout> layout;
    qsizetype width = 0;
    PointList points;
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines[i];
        if (line.trimmed().isEmpty() || line.startsWith('#')) continue;
        const int number = i + 1;
        if (separator.isNull()) {
            separator = line.contains(';') ? QChar(';') : QChar(',');
            decimalComma = separator == ';';
        }
        QStringList fields;
        if (!SplitFields(line, separator, fields))
            return refuse(number, QStringLiteral("a quotation mark stands inside a field (a quoted field must be "
                                                 "quoted whole)"));
        if (!layout) {
            width = fields.size();
            bool header = false;
            for (const QString& field : fields) header = header || (!field.isEmpty() && !ParseNumber(field, decimalComma));
            layout = header ? LayoutFromHeader(fields) : LayoutFromWidth(width);
            if (!layout)
                return refuse(number, QStringLiteral("%1 columns without a header row; expected blue x, blue y, "
                                                     "red x, red y").arg(width));
            if (header) {
                const auto& at = layout->at;
                const bool fractions = at[BlueFx] >= 0 && at[BlueFy] >= 0 && at[RedFx] >= 0 && at[RedFy] >= 0;
                const bool pixels = at[BlueX] >= 0 && at[BlueY] >= 0 && at[RedX] >= 0 && at[RedY] >= 0;
                if (!fractions && !pixels)
                    return refuse(number, "the header names no blue and red positions (such as blue_x, blue_y, "
                                          "red_x, red_y, or mapX, mapY, sourceX, sourceY)");
                continue;
            }
        }
        if (fields.size() != width)
            return refuse(number, QStringLiteral("%1 fields where the first row has %2").arg(fields.size()).arg(width));
        if (points.size() >= MaxPairs)
            return refuse(number, QStringLiteral("more than %1 pairs").arg(MaxPairs));

        auto value = [&](int column) -> std::optional<double> {
            const int at = layout->at[column];
            return at < 0 ? std::nullopt : ParseNumber(fields[at], decimalComma);
        };
        auto present = [&](int column) {
            const int at = layout->at[column];
            return at >= 0 && !fields[at].isEmpty();
        };
        // Any text in a column we read must be a number.
        for (int column = 0; column < ColumnCount; ++column)
            if (present(column) && !value(column))
                return refuse(number, QStringLiteral("“%1” in the %2 column is not a number")
                                          .arg(Quoted(fields[layout->at[column]]), ColumnNames[column]));
        const bool used = !present(Enable) || *value(Enable) != 0;
        if (!used) ++result.disabled;
        for (int side = 0; side < 2; ++side) {
            const int fx = side == 0 ? BlueFx : RedFx, px = side == 0 ? BlueX : RedX;
            double x = 0, y = 0;
            bool inside = true;
            if (present(fx) && present(fx + 1)) {
                x = *value(fx);
                y = *value(fx + 1);
                inside = OnCanvas(x, y);
            } else if (present(px) && present(px + 1)) {
                if (!frames[side].valid())
                    return refuse(number, QStringLiteral("its %1 position is in image pixels, and no %1 image is open")
                                              .arg(side == 0 ? "blue" : "red"));
                double pixelX = *value(px), pixelY = *value(px + 1);
                if (layout->gcp) {  // rows grow upward, in the file's stored grid
                    pixelY = -pixelY;
                    StoredToShown(frames[side], stored[side], pixelX, pixelY);
                }
                x = frames[side].fractionX(pixelX);
                y = frames[side].fractionY(pixelY);
                inside = OnCanvas(x, y);
            } else {
                return refuse(number, QStringLiteral("the %1 position is missing").arg(side == 0 ? "blue" : "red"));
            }
            if (!inside)
                return refuse(number, QStringLiteral("its %1 point lies outside the %1 image and its canvas (written "
                                                     "for another image, or in other units?)")
                                          .arg(side == 0 ? "blue" : "red"));
            points.x[side].push_back(x);
            points.y[side].push_back(y);
        }
        points.used.push_back(used);
    }
    if (!layout || points.size() == 0) return refuse(0, QStringLiteral("it holds no pairs"));
    result.points = std::move(points);
    return result;
}

}  // namespace document
