#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <cmath>

namespace document {

// Reads the members of a JSON file, stopping at the first that is wrong and saying where it is
// (“pairs[3].blue” holds 3 values, not 2): what the alignment file's reader is made of.
class JsonReader {
public:
    QString error;

    bool fail(const QString& where, const QString& what) {
        if (error.isEmpty()) error = where.isEmpty() ? what : QStringLiteral("%1 %2").arg(where, what);
        return false;
    }

    // A member that must be there.
    bool require(const QJsonObject& object, const QString& key, const QString& where, QJsonValue& out) {
        const auto it = object.find(key);
        if (it == object.end()) return fail(QString(), QStringLiteral("“%1” is missing").arg(Join(where, key)));
        out = *it;
        return true;
    }

    bool object(const QJsonValue& v, const QString& where, QJsonObject& out) {
        if (!v.isObject()) return fail(Quoted(where), "is not an object");
        out = v.toObject();
        return true;
    }
    bool array(const QJsonValue& v, const QString& where, QJsonArray& out) {
        if (!v.isArray()) return fail(Quoted(where), "is not a list");
        out = v.toArray();
        return true;
    }
    bool number(const QJsonValue& v, const QString& where, double& out) {
        if (!v.isDouble()) return fail(Quoted(where), "is not a number");
        out = v.toDouble();
        if (!std::isfinite(out)) return fail(Quoted(where), "is not a finite number");
        return true;
    }
    bool integer(const QJsonValue& v, const QString& where, int low, int high, int& out) {
        double d = 0;
        if (!number(v, where, d)) return false;
        if (d != std::floor(d) || d < low || d > high)
            return fail(Quoted(where), QStringLiteral("is %1; a whole number from %2 to %3 is expected")
                                           .arg(d, 0, 'g', 17).arg(low).arg(high));
        out = static_cast<int>(d);
        return true;
    }
    bool boolean(const QJsonValue& v, const QString& where, bool& out) {
        if (!v.isBool()) return fail(Quoted(where), "is not true or false");
        out = v.toBool();
        return true;
    }
    bool string(const QJsonValue& v, const QString& where, QString& out) {
        if (!v.isString()) return fail(Quoted(where), "is not a text");
        out = v.toString();
        return true;
    }
    // A list of exactly `n` finite numbers. `where` names it, and is only called on a failure:
    // a file holds a hundred thousand of these lists.
    template <typename Where>
    bool numbersAt(const QJsonValue& v, Where where, int n, double* out) {
        if (!v.isArray()) return fail(Quoted(where()), "is not a list");
        const QJsonArray list = v.toArray();
        if (list.size() != n) return fail(Quoted(where()), QStringLiteral("holds %1 values, not %2").arg(list.size()).arg(n));
        for (int i = 0; i < n; ++i) {
            const QJsonValue item = list[i];
            out[i] = item.toDouble();
            if (!item.isDouble() || !std::isfinite(out[i]))
                return number(item, QStringLiteral("%1[%2]").arg(where()).arg(i), out[i]);
        }
        return true;
    }
    bool numbers(const QJsonValue& v, const QString& where, int n, double* out) {
        return numbersAt(v, [&] { return where; }, n, out);
    }

    static QString Join(const QString& where, const QString& key) {
        return where.isEmpty() ? key : where + "." + key;
    }
    static QString Quoted(const QString& where) { return QStringLiteral("“%1”").arg(where); }
};

}  // namespace document
