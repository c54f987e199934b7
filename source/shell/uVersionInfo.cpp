// The program's version information and its reading by key.
#include "uVersionInfo.h"

#include "VersionInfoData.h"

#include <optional>

namespace {

//! The loaded block; empty before loading and after release.
std::optional<TVersionBlock>& loaded() {
    // The function-local static is created on first use and holds the one block shared by every
    // function here. An empty optional means no block is loaded.
    static std::optional<TVersionBlock> block;
    return block;
}

constexpr int maxSubBlockLength = 255;

} // namespace

TVersionBlock BuiltVersionBlock() {
    TVersionBlock block;
    // The build gives one translation entry. Each string is keyed by its full sub-block name under
    // that entry, so GetVersionInfoValue finds it through the first translation.
    const TVersionTranslation translation{ririvar::versioninfo::language, ririvar::versioninfo::codePage};
    block.translations << translation;
    for (const auto& [key, value] : ririvar::versioninfo::strings)
        block.strings.insert(VersionInfoSubBlock(translation, QString::fromUtf8(key)),
                             QString::fromUtf8(value));
    return block;
}

QString BuiltVersionValue(const QString& key) {
    // This is a linear search over the build's own strings by exact key. An unknown key gives an
    // empty text.
    for (const auto& [name, value] : ririvar::versioninfo::strings) {
        if (key == QLatin1String(name))
            return QString::fromUtf8(value);
    }
    return {};
}

QString VersionInfoSubBlock(const TVersionTranslation& translation, const QString& key) {
    // The language goes in the high 16 bits and the code page in the low ones. Language 0x0409
    // with code page 0x04E4 gives 0x040904E4, written as "040904e4" in eight zero-padded
    // lower-case digits.
    const quint32 number = quint32(translation.language) * 65536u + translation.codePage;
    const QString name = QStringLiteral("\\StringFileInfo\\%1\\").arg(number, 8, 16, QLatin1Char('0')) + key;
    // Storing and lookup both pass through this cut, so a name longer than 255 characters still
    // matches its own value.
    return name.left(maxSubBlockLength);
}

void LoadVersionInfo() {
    LoadVersionInfo(BuiltVersionBlock());
}

void LoadVersionInfo(const TVersionBlock& block) {
    // Any block already loaded is replaced.
    loaded() = block;
}

void ReleaseVersionInfo() {
    loaded().reset();
}

bool VersionInfoLoaded() {
    return loaded().has_value();
}

QString GetVersionInfoValue(const QString& key) {
    const std::optional<TVersionBlock>& block = loaded();
    if (!block || block->translations.isEmpty())
        return {};
    return block->strings.value(VersionInfoSubBlock(block->translations.first(), key));
}
