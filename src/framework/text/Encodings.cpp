#include "framework/text/Encodings.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iconv.h>

namespace fw {

namespace {

constexpr std::size_t MaxEncodingName = 40;

// Encoding names come from the files themselves. The converter would take options after a
// "/" and look names up as it likes, so only names made of the characters that real encoding
// names use, and of a sensible length, are passed on.
bool isPlainEncodingName(std::string_view name)
{
    return !name.empty() && name.size() <= MaxEncodingName && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
            || c == '.' || c == ':';
    });
}

// Spellings of one name differ in letter case and in the hyphens, underscores and spaces
// between its parts ("ISO-8859-15", "iso8859_15", "latin 1"): the key drops them.
std::string aliasKey(std::string_view name)
{
    std::string key;
    for (char c : name)
        if (c != '-' && c != '_' && c != ' ')
            key += static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    return key;
}

struct Alias {
    std::string_view key;
    char const* name; // As the converter knows it.
};

// Labels of the web's Encoding Standard and codec names of Python that the converter knows
// in none of their spellings, or knows as another encoding ("koi8"). A label keeps the
// encoding it names: latin1 stays ISO-8859-1, which XML means by it, where the web reads
// windows-1252; a few labels of one CJK encoding name its larger form, which reads every
// text of the smaller one alike.
constexpr Alias Aliases[] = {
    { "u8", "UTF-8" }, { "utf", "UTF-8" }, { "utf8sig", "UTF-8" }, { "utf8ucs2", "UTF-8" }, { "utf8ucs4", "UTF-8" },
    { "cp65001", "UTF-8" }, { "unicode11utf8", "UTF-8" }, { "unicode20utf8", "UTF-8" },
    { "xunicode20utf8", "UTF-8" },
    { "u7", "UTF-7" }, { "unicode11utf7", "UTF-7" },
    { "u16", "UTF-16" }, { "unicodefeff", "UTF-16LE" }, { "unicodelittleunmarked", "UTF-16LE" },
    { "unicodefffe", "UTF-16BE" }, { "unicodebigunmarked", "UTF-16BE" }, { "iso10646ucs2", "UCS-2" },
    { "u32", "UTF-32" },
    { "646", "US-ASCII" }, { "ansix3.41968", "US-ASCII" }, { "ansix341968", "US-ASCII" }, { "ansix3.41986", "US-ASCII" },
    { "iso646.irv1991", "US-ASCII" },
    { "latin", "ISO-8859-1" }, { "8859", "ISO-8859-1" }, { "iso8859", "ISO-8859-1" }, { "iso885911987", "ISO-8859-1" },
    { "iso885921987", "ISO-8859-2" }, { "iso885931988", "ISO-8859-3" }, { "iso885941988", "ISO-8859-4" },
    { "iso885951988", "ISO-8859-5" },
    { "iso885961987", "ISO-8859-6" }, { "iso88596e", "ISO-8859-6" }, { "iso88596i", "ISO-8859-6" },
    { "csiso88596e", "ISO-8859-6" }, { "csiso88596i", "ISO-8859-6" },
    { "iso885971987", "ISO-8859-7" }, { "suneugreek", "ISO-8859-7" },
    { "iso885981988", "ISO-8859-8" }, { "iso88598e", "ISO-8859-8" }, { "iso88598i", "ISO-8859-8" },
    { "csiso88598e", "ISO-8859-8" }, { "csiso88598i", "ISO-8859-8" }, { "visual", "ISO-8859-8" },
    { "logical", "ISO-8859-8" },
    { "iso885991989", "ISO-8859-9" }, { "iso8859101992", "ISO-8859-10" }, { "iso8859112001", "ISO-8859-11" },
    { "thai", "ISO-8859-11" }, { "iso8859141998", "ISO-8859-14" }, { "l9", "ISO-8859-15" },
    { "csisolatin9", "ISO-8859-15" }, { "iso8859162001", "ISO-8859-16" },
    { "1250", "WINDOWS-1250" }, { "xcp1250", "WINDOWS-1250" }, { "1251", "WINDOWS-1251" }, { "xcp1251", "WINDOWS-1251" },
    { "1252", "WINDOWS-1252" }, { "xcp1252", "WINDOWS-1252" }, { "1253", "WINDOWS-1253" }, { "xcp1253", "WINDOWS-1253" },
    { "1254", "WINDOWS-1254" }, { "xcp1254", "WINDOWS-1254" }, { "1255", "WINDOWS-1255" }, { "xcp1255", "WINDOWS-1255" },
    { "1256", "WINDOWS-1256" }, { "xcp1256", "WINDOWS-1256" }, { "1257", "WINDOWS-1257" }, { "xcp1257", "WINDOWS-1257" },
    { "1258", "WINDOWS-1258" }, { "xcp1258", "WINDOWS-1258" }, { "dos874", "WINDOWS-874" },
    { "koi", "KOI8-R" }, { "koi8", "KOI8-R" }, { "kz1048", "RK1048" },
    { "ptcp154", "PT154" }, { "csptcp154", "PT154" }, { "cp154", "PT154" }, { "cyrillicasian", "PT154" },
    { "ibm039", "IBM037" }, { "273", "IBM273" }, { "cpis", "IBM861" }, { "1140", "IBM1140" },
    { "1125", "CP1125" }, { "ibm1125", "CP1125" }, { "cp866u", "CP1125" }, { "ruscii", "CP1125" },
    { "tis6200", "TIS-620" }, { "tis62025290", "TIS-620" }, { "tis62025291", "TIS-620" },
    { "macroman", "MACINTOSH" }, { "xmacroman", "MACINTOSH" }, { "maciceland", "MAC-IS" },
    { "maclatin2", "MAC-CENTRALEUROPE" }, { "maccentraleurope", "MAC-CENTRALEUROPE" },
    { "maccenteuro", "MAC-CENTRALEUROPE" }, { "xmaccyrillic", "MAC-CYRILLIC" }, { "xmacukrainian", "MAC-UK" },
    { "chinese", "GBK" }, { "csiso58gb231280", "GBK" }, { "gb231280", "GBK" }, { "gb23121980", "GBK" },
    { "isoir58", "GBK" }, { "eucgb2312cn", "GBK" }, { "xgbk", "GBK" }, { "936", "CP936" },
    { "gb180302000", "GB18030" },
    { "csbig5", "BIG5" }, { "xxbig5", "BIG5" }, { "big5tw", "BIG5" }, { "hkscs", "BIG5-HKSCS" },
    { "950", "CP950" }, { "ms950", "CP950" },
    { "xeucjp", "EUC-JP" }, { "eucjis2004", "EUC-JISX0213" }, { "eucjisx0213", "EUC-JISX0213" },
    { "jisx0213", "EUC-JISX0213" }, { "shiftjis", "SHIFT_JIS" }, { "xsjis", "SHIFT_JIS" },
    { "shiftjis2004", "SHIFT_JISX0213" }, { "sjis2004", "SHIFT_JISX0213" }, { "sjisx0213", "SHIFT_JISX0213" },
    { "shiftjisx0213", "SHIFT_JISX0213" }, { "932", "CP932" }, { "mskanji", "CP932" },
    { "iso2022jp1", "ISO-2022-JP-2" }, { "iso2022jp3", "ISO-2022-JP-3" }, { "iso2022jp2004", "ISO-2022-JP-3" },
    { "949", "CP949" }, { "ms949", "CP949" }, { "uhc", "CP949" }, { "windows949", "CP949" },
    { "korean", "CP949" }, { "ksc5601", "CP949" }, { "ksc56011987", "CP949" }, { "ksc56011989", "CP949" },
    { "csksc56011987", "CP949" }, { "isoir149", "CP949" }, { "ksx1001", "CP949" }, { "ms1361", "JOHAB" },
};

char const* aliasOf(std::string_view name)
{
    std::string const key = aliasKey(name);
    for (Alias const& alias : Aliases)
        if (alias.key == key)
            return alias.name;
    return nullptr;
}

// The name as the table spells it, or else as it stands.
std::string_view spelled(std::string_view name)
{
    char const* const alias = aliasOf(name);
    return alias ? std::string_view(alias) : name;
}

class Converter {
public:
    explicit Converter(std::string const& from) : m_cd(iconv_open("UTF-8", from.c_str())) {}
    ~Converter()
    {
        if (valid())
            iconv_close(m_cd);
    }
    Converter(Converter const&) = delete;
    Converter& operator=(Converter const&) = delete;

    bool valid() const { return m_cd != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return m_cd; }

private:
    iconv_t m_cd;
};

} // namespace

bool isUtf8EncodingName(std::string_view encoding)
{
    std::string const name = aliasKey(spelled(encoding));
    return name == "utf8" || name == "usascii" || name == "ascii";
}

bool isWideEncodingName(std::string_view encoding)
{
    std::string const name = aliasKey(spelled(encoding));
    return name.starts_with("utf16") || name.starts_with("utf32") || name.starts_with("ucs2")
        || name.starts_with("ucs4") || name == "unicode";
}

std::optional<std::string> converterEncodingName(std::string_view encoding)
{
    if (encoding.empty() || encoding.size() > MaxEncodingName)
        return std::nullopt;
    if (char const* const alias = aliasOf(encoding))
        return alias;
    // The converter knows most names in one spelling or another: as written, with hyphens
    // between the parts, or with nothing between them.
    std::string hyphens(encoding);
    std::replace_if(hyphens.begin(), hyphens.end(), [](char c) { return c == '_' || c == ' '; }, '-');
    std::string bare = aliasKey(encoding);
    std::transform(bare.begin(), bare.end(), bare.begin(), [](char c) {
        return static_cast<char>(c >= 'a' && c <= 'z' ? c - ('a' - 'A') : c);
    });
    for (std::string const& name : { std::string(encoding), hyphens, bare })
        if (isPlainEncodingName(name) && Converter(name).valid())
            return name;
    return std::nullopt;
}

std::optional<std::string> convertToUtf8(std::string_view text, std::string_view encoding, std::size_t maxBytes)
{
    std::optional<std::string> const name = converterEncodingName(encoding);
    if (!name)
        return std::nullopt;
    Converter converter { *name };
    if (!converter.valid())
        return std::nullopt;

    // The result grows as it is written, never beyond one byte past the limit, so a text
    // that would decode to more than maxBytes is refused without being held whole.
    std::size_t const cap = maxBytes < SIZE_MAX ? maxBytes + 1 : maxBytes;
    std::string out;
    std::size_t written = 0;
    auto grow = [&] {
        if (out.size() >= cap)
            return false;
        std::size_t const wanted = out.empty() ? text.size() + text.size() / 2 + 16 : out.size() * 2;
        out.resize(std::min(std::max(wanted, out.size()), cap));
        return true;
    };
    if (!grow())
        return std::nullopt;
    auto* in = const_cast<char*>(text.data()); // The converter does not write to its input.
    std::size_t inLeft = text.size();
    // Once the input is used up, one more call without input ends any shift state.
    for (bool input = true;;) {
        char* outAt = out.data() + written;
        std::size_t outLeft = out.size() - written;
        std::size_t const result = input ? iconv(converter.get(), &in, &inLeft, &outAt, &outLeft)
                                         : iconv(converter.get(), nullptr, nullptr, &outAt, &outLeft);
        int const error = errno;
        written = out.size() - outLeft;
        if (result != static_cast<std::size_t>(-1)) {
            if (!input)
                break;
            input = false;
            continue;
        }
        // Anything but a full buffer: bytes not valid in the encoding, or a text that ends
        // inside a character.
        if (error != E2BIG || !grow())
            return std::nullopt;
    }
    if (written > maxBytes)
        return std::nullopt;
    out.resize(written);
    return out;
}

} // namespace fw
