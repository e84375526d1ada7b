#include "document/PointLists.h"

#include <QHash>
#include <QStringList>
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

QByteArray WriteGcpPoints(const PointList& points, const Frames& frames) {
    QByteArray out = "mapX,mapY,sourceX,sourceY,enable,dX,dY,residual\n";
    for (int k = 0; k < points.size(); ++k) {
        out += Number(frames[0].pixelX(points.x[0][k])) + ',' + Number(-frames[0].pixelY(points.y[0][k])) + ',' +
               Number(frames[1].pixelX(points.x[1][k])) + ',' + Number(-frames[1].pixelY(points.y[1][k])) +
               (points.isUsed(k) ? ",1" : ",0") + ",0,0,0\n";
    }
    return out;
}

namespace {

// Splits one line into fields: separator outside quotes; "" inside quotes is one quote.
QStringList SplitFields(const QString& line, QChar separator) {
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (c == separator) {
            fields << field.trimmed();
            field.clear();
        } else {
            field += c;
        }
    }
    fields << field.trimmed();
    return fields;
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

ImportedPoints ReadPointList(const QByteArray& bytes, const Frames& frames) {
    QString text = QString::fromUtf8(bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    const QStringList lines = text.split('\n');

    ImportedPoints result;
    auto refuse = [&](int line, const QString& what) {
        result.error = line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(what) : what;
        return result;
    };

    QChar separator;
    bool decimalComma = false;
    std::optional<Layout> layout;
    qsizetype width = 0;
    PointList points;
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (line.endsWith('\r')) line.chop(1);
        if (line.trimmed().isEmpty() || line.startsWith('#')) continue;
        const int number = i + 1;
        if (separator.isNull()) {
            separator = line.contains(';') ? QChar(';') : QChar(',');
            decimalComma = separator == ';';
        }
        const QStringList fields = SplitFields(line, separator);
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
                                          .arg(fields[layout->at[column]], ColumnNames[column]));
        const bool used = !present(Enable) || *value(Enable) != 0;
        if (!used) ++result.disabled;
        for (int side = 0; side < 2; ++side) {
            const int fx = side == 0 ? BlueFx : RedFx, px = side == 0 ? BlueX : RedX;
            double x = 0, y = 0;
            if (present(fx) && present(fx + 1)) {
                x = *value(fx);
                y = *value(fx + 1);
            } else if (present(px) && present(px + 1)) {
                if (!frames[side].valid())
                    return refuse(number, QStringLiteral("its %1 position is in image pixels, and no %1 image is open")
                                              .arg(side == 0 ? "blue" : "red"));
                const double sign = layout->gcp ? -1.0 : 1.0;  // GCP rows grow upward
                x = frames[side].fractionX(*value(px));
                y = frames[side].fractionY(sign * *value(px + 1));
            } else {
                return refuse(number, QStringLiteral("the %1 position is missing").arg(side == 0 ? "blue" : "red"));
            }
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
