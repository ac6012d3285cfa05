/*
 * Loads textures, sprite sheets, sprites and fonts by resource path, keeping one cached copy of
 * each until UnloadAll. The loaders share one pattern: look in the cache, find the file under the
 * assets folder, build the object, record its asset path, store it and return a raw pointer that
 * the cache still owns. Sprites build on the other loaders: a whole-picture sprite loads its
 * texture, and a named one loads its sheet, which in turn loads the texture it cuts. Objects enter
 * the cache only once complete, so a load that throws leaves no partial entry and the next call
 * tries again.
 */
#include "engine/ui/asset_store.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "engine/data_error.h"
#include "engine/detail/runtime.h"
#include "engine/exception.h"
#include "engine/field_visitor.h"
#include "engine/json_parse.h"
#include "engine/resources.h"
#include "engine/serializer.h"

namespace ui {
namespace fs = std::filesystem;
namespace {

// The transparent std::less<> lets a string_view be looked up without building a std::string.
// Values are held by unique_ptr, so the raw pointers handed out stay good however the maps grow.
struct Store {
    std::map<std::string, std::unique_ptr<Texture>, std::less<>> textures;
    std::map<std::string, std::unique_ptr<SpriteSheet>, std::less<>> sheets;
    std::map<std::string, std::unique_ptr<Sprite>, std::less<>> wholeSprites;
    std::map<std::string, std::unique_ptr<Font>, std::less<>> fonts;
    // A setting, not a loaded asset: UnloadAll leaves it as it is.
    std::string systemFontRoot = "/usr/share/fonts";
};

// The first use builds the store and registers UnloadAll as a reset handler, exactly once. The
// handler calls State() again, which is fine because it is only stored here and runs later.
Store& State() {
    static Store store;
    static const bool registered = [] {
        engine::detail::ResetHandlers().push_back([] { AssetStore::UnloadAll(); });
        return true;
    }();
    (void)registered;
    return store;
}

// Reads a whole file into memory, with `limit` as the largest accepted size in bytes (a file of
// exactly that size passes). The size is tested first, so an oversized file is refused before any
// of it is read.
std::string ReadBytes(const fs::path& file, std::size_t limit) {
    std::error_code ec;
    const auto size = fs::file_size(file, ec);
    if (ec) throw engine::IOException("cannot read " + file.string());
    if (size > limit)
        throw engine::DataError(
            file.string(), "",
            "file of " + std::to_string(size) + " bytes is larger than " + std::to_string(limit));
    // Binary mode keeps the bytes as they are; newline translation would corrupt a PNG.
    std::ifstream in(file, std::ios::binary);
    if (!in) throw engine::IOException("cannot read " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The file "<path><suffix>" inside the assets folder, or empty with the reason in `error`.
fs::path Find(std::string_view path, const char* suffix, std::string* error) {
    // The bare path is checked here, before the suffix is joined on.
    engine::CheckResourcePath(path);
    std::string reason;
    fs::path file = engine::Resources::FileInsideRoot(std::string(path) + suffix, &reason);
    // An empty `reason` means the file is absent, and a filled one means the path was refused.
    // `suffix + 1` skips the dot, so ".png" reads as "no png file ...".
    if (file.empty() && error != nullptr)
        *error = reason.empty() ? "no " + std::string(suffix + 1) + " file '" + std::string(path) + suffix +
                                      "' under " + engine::Resources::root().string()
                                : "refused '" + std::string(path) + suffix + "': " + reason;
    return file;
}

// One entry under "sprites" in a sheet file. Pivot and border may be left out and keep these
// defaults, a centred pivot among them; ReadSheet insists on the rect separately.
struct SheetEntry : engine::Authored {
    engine::Rect rect;
    engine::Vector2 pivot{0.5f, 0.5f};
    engine::Vector4 border;
    void VisitFields(engine::FieldVisitor& v) override {
        v.Field("rect", rect);
        v.Field("pivot", pivot);
        v.Field("border", border);
    }
};

// Builds a sheet from its JSON, throwing a DataError located at the offending key. The texture
// goes through AssetStore::LoadTexture, so it is shared with other users of that path and stays
// cached even if a later sprite entry fails.
std::unique_ptr<SpriteSheet> ReadSheet(const fs::path& file, const std::string& path) {
    const std::string display = file.string();
    const nlohmann::json data = engine::ParseJson(ReadBytes(file, 16u * 1024u * 1024u), display);
    const engine::JsonPath root;
    if (!data.is_object()) throw engine::DataError(display, root, "expected an object with \"sprites\"");
    // Without a "texture" key the sheet cuts the PNG beside it: "UIRes/Battle/Digits.sprites.json"
    // uses "UIRes/Battle/Digits.png".
    std::string texturePath = path;
    if (auto t = data.find("texture"); t != data.end()) {
        if (!t->is_string()) throw engine::DataError(display, root.Key("texture"), "expected a texture path");
        texturePath = t->get<std::string>();
        std::string why;
        if (!engine::IsSafeResourcePath(texturePath, &why))
            throw engine::DataError(display, root.Key("texture"),
                                    "refused resource path '" + texturePath + "': " + why);
    }
    std::string error;
    // A missing picture is only a nullptr to LoadTexture, but a sheet cannot exist without one, so
    // it becomes an error of the sheet file.
    Texture* texture = AssetStore::LoadTexture(texturePath, &error);
    if (texture == nullptr) throw engine::DataError(display, root.Key("texture"), error);
    auto sprites = data.find("sprites");
    if (sprites == data.end() || !sprites->is_object())
        throw engine::DataError(display, root.Key("sprites"), "expected an object of named sprites");
    // Unknown keys are errors because a misspelt "texture" would otherwise silently select the
    // default picture.
    for (auto it = data.begin(); it != data.end(); ++it)
        if (it.key() != "texture" && it.key() != "sprites")
            throw engine::DataError(display, root.Key(it.key()), "unknown field '" + it.key() + "'");
    auto sheet = std::make_unique<SpriteSheet>(*texture, fs::path(path).filename().string());
    for (auto it = sprites->begin(); it != sprites->end(); ++it) {
        const engine::JsonPath at = root.Key("sprites").Key(it.key());
        if (it.key().empty()) throw engine::DataError(display, at, "a sprite needs a name");
        SheetEntry entry;
        std::vector<std::string> warnings;
        engine::ReadOptions options;
        options.warnings = &warnings;
        engine::ReadFields(entry, it.value(), display, at, options);
        // Anything the reader merely warns about is fatal for a sheet; the first warning becomes
        // the error text.
        if (!warnings.empty()) throw engine::DataError(display, at, warnings.front());
        // An absent rect would just leave the default in `entry`, so the JSON itself is asked
        // whether the key was given.
        if (!it.value().contains("rect"))
            throw engine::DataError(display, at.Key("rect"), "a sprite needs a rect");
        // Sheets give rectangles from the picture's top-left corner, as image editors do.
        const engine::Rect fromTop = entry.rect;
        // Sprite rectangles count y from the bottom edge, so y is flipped. In a texture 256 high,
        // a rect with y 10 and height 32 from the top gets y = 256 - 10 - 32 = 214.
        const engine::Rect fromBottom(fromTop.x,
                                      static_cast<float>(texture->height()) - fromTop.y - fromTop.height,
                                      fromTop.width, fromTop.height);
        std::unique_ptr<Sprite> sprite;
        try {
            // Tested in the file's own coordinates: a top y of -5 with height 32 would flip to 229
            // and end at 261, above a texture 256 high. The negated comparison also refuses NaN,
            // and throwing inside the try lets the handler below add the location.
            if (!(fromTop.y >= 0.0f)) throw engine::ArgumentException("sprite rect starts above the texture");
            sprite = std::make_unique<Sprite>(*texture, fromBottom, entry.pivot, entry.border, it.key());
        } catch (const engine::ArgumentException& e) {
            // The field to blame is picked from the exception's wording: a message containing
            // "border" points at the border, anything else at the rect. Rewording the sprite's
            // messages can therefore move the reported location.
            const bool border = std::string(e.what()).find("border") != std::string::npos;
            throw engine::DataError(display, at.Key(border ? "border" : "rect"), e.what());
        }
        // This is the form LoadSprite accepts, so a saved reference to this sprite leads back to
        // it.
        sprite->SetAssetPath(path + "#" + it.key());
        sheet->Add(it.key(), std::move(sprite));
    }
    return sheet;
}

// Holds the fields of both font kinds side by side in one flat object. ReadFont looks at `kind`
// and uses either the file fields and face or the shape, ignoring the rest.
struct FontDescription : engine::Authored {
    std::string kind;
    std::string systemFont;
    std::string file;
    int face = 0;
    FixedMetricsFont::Shape shape;
    void VisitFields(engine::FieldVisitor& v) override {
        v.Field("kind", kind);
        v.Field("systemFont", systemFont);
        v.Field("file", file);
        v.Field("face", face);
        v.Field("advance", shape.advance);
        v.Field("glyphWidth", shape.glyphWidth);
        v.Field("glyphHeight", shape.glyphHeight);
        v.Field("ascent", shape.ascent);
        v.Field("descent", shape.descent);
        v.Field("lineHeight", shape.lineHeight);
    }
};

// A font file named by a description: below the system font folder or the assets folder, never
// outside it (links followed).
fs::path FontFile(const FontDescription& d, const std::string& display, const engine::JsonPath& root) {
    const bool system = !d.systemFont.empty();
    // Equal flags mean that both names were given or neither was; just one is required.
    if (system == !d.file.empty())
        throw engine::DataError(display, root,
                                "a FreeType font names exactly one of \"systemFont\" and \"file\"");
    const std::string& relative = system ? d.systemFont : d.file;
    const engine::JsonPath at = root.Key(system ? "systemFont" : "file");
    std::string why;
    if (!engine::IsSafeResourcePath(relative, &why))
        throw engine::DataError(display, at, "refused font path '" + relative + "': " + why);
    // The name is used with its own extension, as no suffix is added for font files.
    if (!system) {
        std::string reason;
        fs::path file = engine::Resources::FileInsideRoot(relative, &reason);
        if (file.empty())
            throw engine::DataError(display, at,
                                    reason.empty() ? "no font file '" + relative + "' in the assets folder"
                                                   : "refused font file '" + relative + "': " + reason);
        return file;
    }
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(State().systemFontRoot, ec);
    const fs::path file = fs::weakly_canonical(fs::path(State().systemFontRoot) / relative, ec);
    const auto [end, rest] = std::mismatch(base.begin(), base.end(), file.begin(), file.end());
    // The paths are compared component by component after links are resolved. The whole base must
    // match, so "/usr/share/fonts2/a.ttf" fails against "/usr/share/fonts" although the text
    // begins alike. `rest` at the end would mean the name resolved to the base folder itself.
    if (ec || end != base.end() || rest == file.end() || !fs::is_regular_file(file, ec))
        throw engine::DataError(display, at,
                                "no font file '" + relative + "' below " + State().systemFontRoot +
                                    " (install the font package the set-up step names)");
    return file;
}

// Reads a font description and builds the font it names. Reader warnings are fatal here too,
// reported at the root of the file.
std::unique_ptr<Font> ReadFont(const fs::path& file, const std::string& path) {
    const std::string display = file.string();
    const nlohmann::json data = engine::ParseJson(ReadBytes(file, 1024u * 1024u), display);
    const engine::JsonPath root;
    FontDescription d;
    std::vector<std::string> warnings;
    engine::ReadOptions options;
    options.warnings = &warnings;
    engine::ReadFields(d, data, display, root, options);
    if (!warnings.empty()) throw engine::DataError(display, root, warnings.front());
    std::unique_ptr<Font> font;
    if (d.kind == "FixedMetrics") {
        const float values[] = {d.shape.advance, d.shape.glyphWidth, d.shape.glyphHeight,
                                d.shape.ascent,  d.shape.descent,    d.shape.lineHeight};
        // The negated range test refuses NaN along with values outside 0..4.
        for (float v : values)
            if (!(v >= 0.0f && v <= 4.0f))
                throw engine::DataError(display, root, "fixed metrics are fractions of the size in 0..4");
        font = std::make_unique<FixedMetricsFont>(d.shape, fs::path(path).filename().string());
    } else if (d.kind == "FreeType") {
        font = FreeTypeFont::Open(FontFile(d, display, root).string(), d.face, display);
    } else {
        // A description without "kind" also ends here, since the field stays empty.
        throw engine::DataError(display, root.Key("kind"),
                                "expected \"FreeType\" or \"FixedMetrics\", got '" + d.kind + "'");
    }
    return font;
}

}  // namespace

// A missing file returns nullptr and is not remembered, so a later call looks on disk again. An
// undecodable one throws from DecodePng.
Texture* AssetStore::LoadTexture(std::string_view path, std::string* error) {
    engine::CheckResourcePath(path);
    Store& s = State();
    if (auto it = s.textures.find(path); it != s.textures.end()) return it->second.get();
    const fs::path file = Find(path, ".png", error);
    if (file.empty()) return nullptr;
    std::unique_ptr<Texture> texture =
        Texture::DecodePng(ReadBytes(file, Texture::kMaxPngBytes), file.string());
    texture->set_name(fs::path(std::string(path)).filename().string());
    texture->SetAssetPath(std::string(path));
    // Taken before the move, which leaves `texture` null.
    Texture* raw = texture.get();
    s.textures.emplace(std::string(path), std::move(texture));
    return raw;
}

// Loads every sprite of the sheet at once; one bad entry fails the whole sheet and nothing is
// cached for it.
SpriteSheet* AssetStore::LoadSheet(std::string_view path, std::string* error) {
    engine::CheckResourcePath(path);
    Store& s = State();
    if (auto it = s.sheets.find(path); it != s.sheets.end()) return it->second.get();
    const fs::path file = Find(path, ".sprites.json", error);
    if (file.empty()) return nullptr;
    std::unique_ptr<SpriteSheet> sheet = ReadSheet(file, std::string(path));
    sheet->SetAssetPath(std::string(path));
    SpriteSheet* raw = sheet.get();
    s.sheets.emplace(std::string(path), std::move(sheet));
    return raw;
}

// Splits the reference at the first '#': "UIRes/Number/Digits#0" gives the sheet path
// "UIRes/Number/Digits" and the name "0". Without a '#' the whole picture becomes one sprite,
// cached in its own map, so it can coexist with a sheet of the same path.
Sprite* AssetStore::LoadSprite(std::string_view reference, std::string* error) {
    const std::size_t hash = reference.find('#');
    if (hash == std::string_view::npos) {
        Store& s = State();
        engine::CheckResourcePath(reference);
        if (auto it = s.wholeSprites.find(reference); it != s.wholeSprites.end()) return it->second.get();
        Texture* texture = LoadTexture(reference, error);
        if (texture == nullptr) return nullptr;
        std::unique_ptr<Sprite> sprite = Sprite::WholeTexture(*texture);
        sprite->SetAssetPath(std::string(reference));
        Sprite* raw = sprite.get();
        s.wholeSprites.emplace(std::string(reference), std::move(sprite));
        return raw;
    }
    const std::string_view path = reference.substr(0, hash);
    const std::string name(reference.substr(hash + 1));
    // A trailing '#' is a malformed reference rather than a missing asset, so it throws instead of
    // returning nullptr.
    if (name.empty())
        throw engine::ArgumentException("sprite reference '" + std::string(reference) + "' names no sprite");
    SpriteSheet* sheet = LoadSheet(path, error);
    if (sheet == nullptr) return nullptr;
    Sprite* sprite = sheet->Find(name);
    // The sheet stays cached even when it lacks the name, and the sprite returned belongs to it.
    if (sprite == nullptr && error != nullptr)
        *error = "the sheet '" + std::string(path) + "' has no sprite '" + name + "'";
    return sprite;
}

// Only the description is looked up under `path`; the font file it names may lie in the assets
// folder or below the system font root.
Font* AssetStore::LoadFont(std::string_view path, std::string* error) {
    engine::CheckResourcePath(path);
    Store& s = State();
    if (auto it = s.fonts.find(path); it != s.fonts.end()) return it->second.get();
    const fs::path file = Find(path, ".font.json", error);
    if (file.empty()) return nullptr;
    std::unique_ptr<Font> font = ReadFont(file, std::string(path));
    font->SetAssetPath(std::string(path));
    Font* raw = font.get();
    s.fonts.emplace(std::string(path), std::move(font));
    return raw;
}

// Every raw pointer returned by the loaders dangles after this, so callers must load again.
void AssetStore::UnloadAll() {
    Store& s = State();
    // Sprites before the sheets and textures they cut.
    s.wholeSprites.clear();
    s.sheets.clear();
    s.fonts.clear();
    s.textures.clear();
}

// An empty root restores the default. Fonts already cached are not reopened, so set this before
// loading them.
void AssetStore::SetSystemFontRoot(std::string root) {
    State().systemFontRoot = root.empty() ? "/usr/share/fonts" : std::move(root);
}

}  // namespace ui
