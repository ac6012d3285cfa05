// The schema of the battle result records as the records carry it: the serialised file descriptor
// of "result.proto" (671 bytes, kept as Base64 text), read once into a small descriptor of its
// messages and fields, each field with the property name under which it is exposed.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct ResultFieldDescriptor {
    std::string name;
    std::int32_t number = 0;
    /// The descriptor's label and type numbers (1 optional, 3 repeated; 2 float, 3 int64, 5 int32,
    /// 9 string, 11 message).
    std::int32_t label = 0;
    std::int32_t type = 0;
    /// For a message field, the message's type name as the schema writes it (".PlayerResultData").
    std::string typeName;
    /// The field name with its first letter in upper case ("PlayerId").
    std::string propertyName;
};

struct ResultMessageDescriptor {
    std::string name;
    /// Position in the schema's message list.
    std::int32_t index = 0;
    std::vector<ResultFieldDescriptor> fields;

    const ResultFieldDescriptor* FindFieldByNumber(std::int32_t number) const;
    const ResultFieldDescriptor* FindFieldByName(const std::string& fieldName) const;
};

struct ResultFileDescriptor {
    std::string name;
    std::string package;
    std::string syntax;
    std::vector<std::string> dependencies;
    std::vector<ResultMessageDescriptor> messages;
};

class ResultReflection {
public:
    /// The serialised descriptor as carried, Base64.
    static constexpr const char* kDescriptorData =
        "CgxyZXN1bHQucHJvdG8itgIKEFBsYXllclJlc3VsdERhdGESEAoIcGxheWVySWQYASABKAUSDAoEdGVhbRgCIAEo"
        "BRISCgpwbGF5ZXJOYW1lGAMgASgJEg8KB2FjdG9ySWQYBCABKAUSDwoHcHBWYWx1ZRgFIAEoBRIRCglraWxsVmFs"
        "dWUYBiABKAUSEgoKZGVhdGhWYWx1ZRgHIAEoBRISCgphc3NpdFZhbHVlGAggASgFEhIKCnNjb3JlVmFsdWUYCSAB"
        "KAISFAoMZGVmZW5jZVZhbHVlGAogASgFEhQKDG9mZmVuc2VWYWx1ZRgLIAEoBRIQCghlcXVpcElkcxgMIAMoBRIS"
        "CgpkYW1hZ2VEZWx0GA0gASgFEhYKDmRhbWFnZVJlY2VpdmVkGA4gASgFEhMKC2NvbnRlc3RUaW1lGA8gASgCIs0C"
        "ChBCYXR0bGVSZXN1bHREYXRhEhEKCW1hdGNoVHlwZRhkIAEoBRIPCgd3aW5UZWFtGGUgASgFEhYKDnRlYW0xVG90"
        "YWxLaWxsGGYgASgFEh8KF3RlYW0xVG90YWxSZWNlaXZlRGFtYWdlGGcgASgFEh0KFXRlYW0xVG90YWxDb250ZXN0"
        "VGltZRhoIAEoAhIWCg50ZWFtMlRvdGFsS2lsbBhpIAEoBRIfChd0ZWFtMlRvdGFsUmVjZWl2ZURhbWFnZRhqIAEo"
        "BRIdChV0ZWFtMlRvdGFsQ29udGVzdFRpbWUYayABKAISEQoJbWF0Y2hEYXRlGGwgASgDEhUKDW1hdGNoRHVyYXRp"
        "b24YbSABKAkSEwoLbXZwUGxheWVySWQYbiABKAUSJgoLcGxheWVyRGF0YXMYbyADKAsyES5QbGF5ZXJSZXN1bHRE"
        "YXRhYgZwcm90bzM=";

    /// The schema's file descriptor, built on first use.
    static const ResultFileDescriptor& Descriptor();
    /// The decoded descriptor bytes.
    static const std::vector<std::uint8_t>& SerializedDescriptor();
    /// Reads a serialised file descriptor; InvalidProtocolBufferException when the bytes are not one.
    static ResultFileDescriptor Parse(std::span<const std::uint8_t> bytes);
    /// Standard Base64 with padding; std::invalid_argument on any other character or length.
    static std::vector<std::uint8_t> DecodeBase64(const std::string& text);
};
