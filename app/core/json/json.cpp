/*
 * Text becomes a Json value after a depth scan and the library's own parse, and the library's
 * exceptions, on parsing as on writing, are turned into FormatError. Fields are read through one
 * lookup that treats null as absent; the opt accessors then check the stored type before taking
 * the value, and the require ones wrap them, turning none into an error. The toJson converters
 * write none as null, so it reads back as none.
 */
#include "core/json/json.h"

#include "exceptions/exceptions.h"

#include <QStringEncoder>

#include <limits>

namespace tarnwick::json {

namespace {

QString keyText(std::string_view key) { return QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())); }

// The value under the key, or none when it is absent or null.
const Json* find(const Json& object, std::string_view key) {
    if (!object.is_object()) throw FormatError(QStringLiteral("Expected a JSON object"));
    const auto it = object.find(std::string(key));
    if (it == object.end() || it->is_null()) return nullptr;
    // Points into the object, so it holds only while the object lives and is not changed.
    return &*it;
}

[[noreturn]] void wrongType(std::string_view key, const char* expected) {
    throw FormatError(QStringLiteral("Expected %1 for \"%2\"").arg(QLatin1String(expected), keyText(key)));
}

[[noreturn]] void missing(std::string_view key) {
    throw FormatError(QStringLiteral("Missing required field \"%1\"").arg(keyText(key)));
}

template <typename T>
T required(const std::optional<T>& value, std::string_view key) {
    // Tests for presence, not for truth: a present 0, false or empty text passes.
    if (!value) missing(key);
    return *value;
}

// Refuses nesting deeper than kMaxDepth before the parser builds anything: deep values are
// taken apart and walked recursively, so a small hostile file would overflow the stack.
void checkDepth(const QByteArray& utf8) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : utf8) {
        // Brackets inside a string are text: {"a":"[["} reaches depth 1, not 3. A backslash
        // shields the byte after it, so an escaped quote does not end the string.
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 256, the 256th open bracket passes and the 257th throws.
            if (++depth > kMaxDepth)
                throw FormatError(QStringLiteral("The JSON text is nested deeper than %1 levels").arg(kMaxDepth));
        } else if (c == ']' || c == '}') {
            // Stray closers may take the count below zero; the parser refuses such text at the
            // first of them.
            --depth;
        }
    }
}

} // namespace

Json parse(const QByteArray& utf8) {
    checkDepth(utf8);
    try {
        // The parser refuses ill-formed UTF-8 inside strings; outside them any non-ASCII byte is a
        // syntax error anyway.
        return Json::parse(utf8.constBegin(), utf8.constEnd());
    } catch (const Json::exception& e) {
        throw FormatError(QString::fromUtf8(e.what()));
    }
}

Json parse(const QString& text) {
    // A lone surrogate has no UTF-8 form: refuse it instead of letting it become U+FFFD.
    QStringEncoder encoder(QStringEncoder::Utf8);
    // Naming the type QByteArray makes the encoding run here; with auto it would be put off until
    // after the error test below.
    const QByteArray utf8 = encoder(text);
    if (encoder.hasError()) throw FormatError(QStringLiteral("Invalid UTF-16 text"));
    return parse(utf8);
}

// Fails on a string that is not valid UTF-8, which the library checks when writing. NaN and
// infinity come out as null.
QByteArray dump(const Json& value) {
    try {
        const std::string text = value.dump();
        return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
    } catch (const Json::exception& e) {
        throw FormatError(QString::fromUtf8(e.what()));
    }
}

std::string toStd(const QString& s) { return s.toStdString(); }

QString fromStd(const std::string& s) { return QString::fromStdString(s); }

bool has(const Json& object, std::string_view key) { return find(object, key) != nullptr; }

std::optional<QString> optString(const Json& object, std::string_view key) {
    const Json* v = find(object, key);
    if (!v) return std::nullopt;
    if (!v->is_string()) wrongType(key, "text");
    return fromStd(v->get_ref<const std::string&>());
}

QString requireString(const Json& object, std::string_view key) { return required(optString(object, key), key); }

std::optional<double> optNumber(const Json& object, std::string_view key) {
    const Json* v = find(object, key);
    if (!v) return std::nullopt;
    if (!v->is_number()) wrongType(key, "a number");
    // Integers are converted too, and beyond 2^53 may be rounded: 9007199254740993 becomes
    // 9007199254740992.
    return v->get<double>();
}

double requireNumber(const Json& object, std::string_view key) { return required(optNumber(object, key), key); }

std::optional<qint64> optInteger(const Json& object, std::string_view key) {
    const Json* v = find(object, key);
    if (!v) return std::nullopt;
    // 3 is an integer; 3.0 and 3e0 are not.
    if (v->is_number_unsigned()) {
        const auto u = v->get<std::uint64_t>();
        // The parser stores non-negative integers as unsigned, so 9223372036854775808 arrives here
        // and is refused instead of wrapping to a negative number.
        if (u > static_cast<std::uint64_t>(std::numeric_limits<qint64>::max())) wrongType(key, "an integer in range");
        return static_cast<qint64>(u);
    }
    // Negative integers come this way. One too large even for 64 bits was parsed as a float and is
    // refused here.
    if (!v->is_number_integer()) wrongType(key, "an integer");
    return v->get<std::int64_t>();
}

qint64 requireInteger(const Json& object, std::string_view key) { return required(optInteger(object, key), key); }

std::optional<bool> optBool(const Json& object, std::string_view key) {
    const Json* v = find(object, key);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) wrongType(key, "true or false");
    return v->get<bool>();
}

bool requireBool(const Json& object, std::string_view key) { return required(optBool(object, key), key); }

std::optional<QStringList> optStringList(const Json& object, std::string_view key) {
    const Json* v = find(object, key);
    if (!v) return std::nullopt;
    if (!v->is_array()) wrongType(key, "a list of text");
    QStringList list;
    list.reserve(static_cast<qsizetype>(v->size()));
    for (const Json& element : *v) {
        // One element of another type, null included, refuses the whole list. An empty array gives
        // an empty list, which counts as present.
        if (!element.is_string()) wrongType(key, "a list of text");
        list.append(fromStd(element.get_ref<const std::string&>()));
    }
    return list;
}

QStringList requireStringList(const Json& object, std::string_view key) {
    return required(optStringList(object, key), key);
}

Json toJson(const std::optional<QString>& v) { return v ? Json(toStd(*v)) : Json(nullptr); }

Json toJson(const std::optional<double>& v) { return v ? Json(*v) : Json(nullptr); }

Json toJson(const std::optional<qint64>& v) { return v ? Json(static_cast<std::int64_t>(*v)) : Json(nullptr); }

Json toJson(const QStringList& v) {
    // Starts as an array because a default Json is null: an empty list is written as [].
    Json array = Json::array();
    for (const QString& s : v) array.push_back(toStd(s));
    return array;
}

} // namespace tarnwick::json
