/*
 * Turns a protobuf file descriptor, embedded as Base64 text, into plain descriptor structs that
 * can be searched by field number or name. DecodeBase64 yields the bytes, Parse reads the file
 * level, and ParseMessage and ParseField descend with a new Reader over each nested byte range.
 * Text and bytes are decoded once, on first use, and kept in function statics, so the references
 * handed out stay valid until the program shuts down. Malformed input ends in an exception, not in
 * a partial descriptor.
 */
#include "modes/result_reflection.h"

#include <stdexcept>

#include "modes/battle_result.h"

namespace {

// Just enough of the wire format to read a file descriptor: varints and length-delimited fields;
// every other field is skipped by its wire type.
class Reader {
public:
    // Keeps a view, not a copy: the bytes must outlive the Reader and any span returned by Bytes.
    explicit Reader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) {}

    bool done() const { return m_pos >= m_bytes.size(); }

    // Seven bits per byte, lowest group first, with the high bit meaning that more follow. The
    // bytes AC 02 give 0x2C + (2 << 7) = 300.
    std::uint64_t Varint() {
        std::uint64_t value = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (done()) Fail("truncated varint");
            const std::uint8_t byte = m_bytes[m_pos++];
            value |= static_cast<std::uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0) return value;
        }
        Fail("varint longer than ten bytes");
    }
    std::span<const std::uint8_t> Bytes() {
        const std::uint64_t length = Varint();
        // Compared with what is left, not as m_pos + length, which could wrap around for a huge
        // length. m_pos never exceeds the size, so the subtraction cannot wrap.
        if (length > m_bytes.size() - m_pos) Fail("length beyond the end of the input");
        const auto start = m_pos;
        m_pos += static_cast<std::size_t>(length);
        return m_bytes.subspan(start, static_cast<std::size_t>(length));
    }
    std::string Text() {
        const auto bytes = Bytes();
        return std::string(bytes.begin(), bytes.end());
    }
    // Keeps the low 32 bits. Protobuf writes a negative int32 as a sign-extended 64-bit varint, so
    // ten bytes for -1 come back as -1.
    std::int32_t Int32() { return static_cast<std::int32_t>(static_cast<std::uint32_t>(Varint())); }
    // Must consume exactly the value, or the next key would be read from the middle of it. Group
    // markers, wire types 3 and 4, are rejected with the unknown ones.
    void Skip(std::uint32_t wireType) {
        switch (wireType) {
            case 0:
                Varint();
                return;
            case 1:
                Advance(8);
                return;
            case 2:
                Bytes();
                return;
            case 5:
                Advance(4);
                return;
            default:
                Fail("unsupported wire type");
        }
    }

private:
    void Advance(std::size_t count) {
        if (count > m_bytes.size() - m_pos) Fail("truncated fixed-width value");
        m_pos += count;
    }
    // Declared noreturn because Varint ends in a call to it without returning a value.
    [[noreturn]] static void Fail(const char* what) {
        throw InvalidProtocolBufferException(std::string("file descriptor: ") + what);
    }

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
};

// Only a leading ASCII lowercase letter changes: "playerId" becomes "PlayerId", while "player_id"
// becomes "Player_id" with its underscore kept.
std::string PropertyName(const std::string& fieldName) {
    std::string property = fieldName;
    if (!property.empty() && property[0] >= 'a' && property[0] <= 'z')
        property[0] = static_cast<char>(property[0] - 'a' + 'A');
    return property;
}

ResultFieldDescriptor ParseField(std::span<const std::uint8_t> bytes) {
    ResultFieldDescriptor field;
    Reader in(bytes);
    while (!in.done()) {
        // A key holds the field number above three bits of wire type: 0x18 is 24, so number 3 and
        // wire type 0. A known number with an unexpected wire type falls through to Skip.
        const std::uint64_t key = in.Varint();
        const auto number = static_cast<std::uint32_t>(key >> 3);
        const auto wire = static_cast<std::uint32_t>(key & 7);
        if (number == 1 && wire == 2)
            field.name = in.Text();
        else if (number == 3 && wire == 0)
            field.number = in.Int32();
        else if (number == 4 && wire == 0)
            field.label = in.Int32();
        else if (number == 5 && wire == 0)
            field.type = in.Int32();
        else if (number == 6 && wire == 2)
            field.typeName = in.Text();
        else
            in.Skip(wire);
    }
    // Done after the loop, because the name may come at any place among the fields.
    field.propertyName = PropertyName(field.name);
    return field;
}

// `index` is the message's position in the file. Nested messages and enums are not kept; Skip
// passes over them.
ResultMessageDescriptor ParseMessage(std::span<const std::uint8_t> bytes, std::int32_t index) {
    ResultMessageDescriptor message;
    message.index = index;
    Reader in(bytes);
    while (!in.done()) {
        const std::uint64_t key = in.Varint();
        const auto number = static_cast<std::uint32_t>(key >> 3);
        const auto wire = static_cast<std::uint32_t>(key & 7);
        if (number == 1 && wire == 2)
            message.name = in.Text();
        else if (number == 2 && wire == 2)
            message.fields.push_back(ParseField(in.Bytes()));
        else
            in.Skip(wire);
    }
    return message;
}

// Returns -1 for characters outside the alphabet, including '=' and whitespace; DecodeBase64
// handles padding before it calls this.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

// The pointer leads into `fields` and holds as long as that vector is not changed; null means no
// such field.
const ResultFieldDescriptor* ResultMessageDescriptor::FindFieldByNumber(std::int32_t number) const {
    for (const ResultFieldDescriptor& field : fields)
        if (field.number == number) return &field;
    return nullptr;
}

// Compares the name as written in the descriptor, not the capitalised propertyName.
const ResultFieldDescriptor* ResultMessageDescriptor::FindFieldByName(const std::string& fieldName) const {
    for (const ResultFieldDescriptor& field : fields)
        if (field.name == fieldName) return &field;
    return nullptr;
}

// Each four characters give 24 bits, or three bytes, less one byte per '='. "TWFu" decodes to
// "Man" and "TQ==" to "M". Empty text gives an empty result.
std::vector<std::uint8_t> ResultReflection::DecodeBase64(const std::string& text) {
    if (text.size() % 4 != 0) throw std::invalid_argument("Base64 text length is not a multiple of 4");
    std::vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        int values[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + static_cast<std::size_t>(k)];
            const bool last = i + 4 == text.size();
            // Padding is accepted only in the last group, as its final character or its final two.
            // Elsewhere '=' reaches Base64Value and is rejected.
            if (c == '=' && last && k >= 2 && (k == 3 || text[i + 3] == '=')) {
                values[k] = 0;
                ++padding;
                continue;
            }
            values[k] = padding == 0 ? Base64Value(c) : -1;
            if (values[k] < 0) throw std::invalid_argument("not Base64 text");
        }
        const std::uint32_t group =
            static_cast<std::uint32_t>(values[0]) << 18 | static_cast<std::uint32_t>(values[1]) << 12 |
            static_cast<std::uint32_t>(values[2]) << 6 | static_cast<std::uint32_t>(values[3]);
        out.push_back(static_cast<std::uint8_t>(group >> 16));
        if (padding < 2) out.push_back(static_cast<std::uint8_t>(group >> 8));
        if (padding < 1) out.push_back(static_cast<std::uint8_t>(group));
    }
    return out;
}

// Message indexes are taken from the list size before each insertion, so they run from 0 in file
// order.
ResultFileDescriptor ResultReflection::Parse(std::span<const std::uint8_t> bytes) {
    ResultFileDescriptor file;
    Reader in(bytes);
    while (!in.done()) {
        const std::uint64_t key = in.Varint();
        const auto number = static_cast<std::uint32_t>(key >> 3);
        const auto wire = static_cast<std::uint32_t>(key & 7);
        if (number == 1 && wire == 2)
            file.name = in.Text();
        else if (number == 2 && wire == 2)
            file.package = in.Text();
        else if (number == 3 && wire == 2)
            file.dependencies.push_back(in.Text());
        else if (number == 4 && wire == 2)
            file.messages.push_back(
                ParseMessage(in.Bytes(), static_cast<std::int32_t>(file.messages.size())));
        else if (number == 12 && wire == 2)
            file.syntax = in.Text();
        else
            in.Skip(wire);
    }
    return file;
}

const std::vector<std::uint8_t>& ResultReflection::SerializedDescriptor() {
    // If decoding throws, the static stays uninitialised and the next call tries again.
    static const std::vector<std::uint8_t> bytes = DecodeBase64(kDescriptorData);
    return bytes;
}

const ResultFileDescriptor& ResultReflection::Descriptor() {
    // Parse copies names into strings, so the result does not depend on the serialized bytes.
    static const ResultFileDescriptor file = Parse(SerializedDescriptor());
    return file;
}

const ResultMessageDescriptor& PlayerResultData::Descriptor() {
    // Tied to the order of messages in the embedded descriptor: reordering them there means
    // changing this index and the one in BattleResultData. A missing entry makes at() throw
    // std::out_of_range.
    return ResultReflection::Descriptor().messages.at(0);
}

const ResultMessageDescriptor& BattleResultData::Descriptor() {
    return ResultReflection::Descriptor().messages.at(1);
}
