/*
 * Parses text into a JSON value while counting how deep it nests, so an overly deep value is
 * refused before its deep part exists. Parse hands the text to the library's event parser, which
 * reports each value, key and bracket to a DepthLimitedBuilder. That builder forwards them to the
 * library's own tree builder and returns false to stop the parse. Parse then turns a stop or an
 * exception into nullopt and a message.
 */
#include "engine/core/JsonText.h"

#include <exception>

namespace engine {
namespace {

// Builds the value as the library's own parser does, but stops once the nesting passes the limit.
template <class Json>
class DepthLimitedBuilder {
public:
    using Integer = typename Json::number_integer_t;
    using Unsigned = typename Json::number_unsigned_t;
    using Float = typename Json::number_float_t;
    using String = typename Json::string_t;
    using Binary = typename Json::binary_t;

    // `root` is filled in place and must outlive the builder. `false` asks the library's builder
    // not to throw on a parse error.
    explicit DepthLimitedBuilder(Json& root) : m_builder(root, false) {}

    bool null() { return m_builder.null(); }
    bool boolean(bool value) { return m_builder.boolean(value); }
    bool number_integer(Integer value) { return m_builder.number_integer(value); }
    bool number_unsigned(Unsigned value) { return m_builder.number_unsigned(value); }
    bool number_float(Float value, const String& text) { return m_builder.number_float(value, text); }
    bool string(String& value) { return m_builder.string(value); }
    bool binary(Binary& value) { return m_builder.binary(value); }
    bool key(String& value) { return m_builder.key(value); }
    // Enter runs first, so a container past the limit never reaches the library's builder.
    bool start_object(std::size_t size) { return Enter() && m_builder.start_object(size); }
    bool start_array(std::size_t size) { return Enter() && m_builder.start_array(size); }
    bool end_object() { return Leave() && m_builder.end_object(); }
    bool end_array() { return Leave() && m_builder.end_array(); }

    template <class Exception>
    bool parse_error(std::size_t /*position*/, const std::string& /*token*/, const Exception& e) {
        m_error = JsonText::Message(e);
        return false;
    }

    const std::string& error() const { return m_error; }

private:
    bool Enter() {
        // Counts open containers only: 100 nested arrays pass and the 101st fails, while siblings
        // never add up because Leave takes each one off again.
        if (++m_depth <= JsonText::MAX_DEPTH) return true;
        m_error = "nested deeper than " + std::to_string(JsonText::MAX_DEPTH) + " levels";
        return false;
    }
    bool Leave() {
        --m_depth;
        return true;
    }

    nlohmann::detail::json_sax_dom_parser<Json> m_builder;
    std::size_t m_depth = 0;
    std::string m_error;
};

}  // namespace

template <class Json>
std::optional<Json> JsonText::Parse(std::string_view text, std::string& error) {
    Json root;
    DepthLimitedBuilder<Json> builder(root);
    bool parsed = false;
    try {
        // Text left over after the first complete value is an error too.
        parsed = Json::sax_parse(text.data(), text.data() + text.size(), &builder);
    } catch (const std::exception& e) {
        // Sizes past what a container or the memory can hold throw instead of failing.
        error = Message(e);
        return std::nullopt;
    }
    if (!parsed) {
        error = builder.error().empty() ? "not valid JSON" : builder.error();
        return std::nullopt;
    }
    return root;
}

// The template's body is visible only here, so these are the JSON types callers can link against.
template std::optional<nlohmann::json> JsonText::Parse(std::string_view, std::string&);
template std::optional<nlohmann::ordered_json> JsonText::Parse(std::string_view, std::string&);

std::string JsonText::Message(const std::exception& e) {
    std::string message = e.what();
    // "[json.exception.type_error.302] type must be string" becomes "type must be string"; a
    // message without the prefix is left whole.
    if (const auto end = message.find("] ");
        message.starts_with("[json.exception") && end != std::string::npos) {
        message.erase(0, end + 2);
    }
    return message;
}

}  // namespace engine
