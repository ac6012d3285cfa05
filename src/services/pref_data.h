// A small key/value store in a file of its own under the persistent data folder, one "key: value"
// line per entry. The file is scrambled with the device identifier and a per-asset key so that it is
// not plain text and is tied to the device that wrote it. This is obfuscation only: anyone with the
// program can unscramble it, so it must never hold secrets (passwords, tokens, keys).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/asset.h"

/// A data asset ("$type": "PrefData", authored "personalKey" and "defaultData"): the resource store
/// loads the file when it loads the asset, and the asset saves it when it is unloaded.
class PrefData : public engine::Asset {
public:
    /// Mixed into the scrambler with the device identifier; an empty key counts as this default.
    static constexpr const char* kDefaultPersonalKey = "q";

    std::string personalKey = kDefaultPersonalKey;
    /// Plain default content, in the file's line format, used when no file exists.
    std::string defaultData;
    std::vector<std::string> keyList;
    std::vector<std::string> valueList;
    /// key -> position in keyList (looked up only).
    std::map<std::string, int> index;
    std::string rawData;
    std::string cipherData;

    /// The asset's name: the file name under the persistent data folder. Must be a plain file name.
    explicit PrefData(std::string name = "PrefData");
    /// Saves what was loaded (the asset being unloaded); a failure is logged, never thrown.
    ~PrefData() override;
    /// "<persistent data folder>/<name>". Throws engine::ArgumentException for a name that is not a
    /// plain file name (a separator, "..", a NUL).
    std::string path() const;

    /// Reads the file, or writes the defaults to a new file when there is none. A file that is not a
    /// valid scrambled text throws engine::IOException.
    void Load();
    /// Writes every entry to the file, replacing it atomically (a crash leaves the old file or the new).
    void Save();
    void ReIndex();
    bool HasKey(const std::string& key) const;

    /// 0 when absent; a value that is not an integer throws engine::FormatException.
    int GetInt(const std::string& key) const;
    /// 0 when absent; a value that is not a number throws engine::FormatException.
    float GetFloat(const std::string& key) const;
    /// Empty text when absent.
    std::string GetString(const std::string& key) const;
    void SetInt(const std::string& key, int value);
    void SetFloat(const std::string& key, float value);
    void SetString(const std::string& key, const std::string& value);

    /// Deletes the file, then loads again, which recreates it from the defaults.
    void Clear();
    /// Saves, then makes the text just written the defaults.
    void SaveAsDefault();

    /// The device part of the scrambler key.
    static std::string GetDeviceKey();

    /// The store's load of the asset: reads the file.
    void OnAfterLoad() override { Load(); }
    void VisitFields(engine::FieldVisitor& v) override;

    /// Scrambles text (UTF-8) over its UTF-16 units; the result is the unit sequence in file form.
    std::string Encrypt(const std::string& text) const;
    /// Reverses Encrypt; throws engine::IOException for bytes that are no scrambled text.
    std::string Decrypt(const std::string& cipher) const;

    /// Plain text of the entries, one "key: value" line each.
    std::string BuildText() const;
    /// Replaces the entries with the lines of text (duplicate keys keep the first, with a warning).
    void ParseText(const std::string& text);

private:
    bool m_loaded = false;
};
