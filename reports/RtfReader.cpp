/*
 * Turns RTF bytes into an RtfText in one forward pass. read() calls step() for each token until
 * the root group closes, and step() hands control words and symbols to parseControl(),
 * controlSymbol() and controlWord(), which sort them into destinations, special characters,
 * paragraph and table breaks, and formatting. Each group's state (formatting, font, hidden, table)
 * is saved in m_states on '{' and restored on '}'. Text bytes collect in m_pending under one code
 * page and are decoded by flush(), which runs before every state change so earlier bytes keep
 * their own font and formatting. Paragraphs gather into cells, cells into rows, and rows into
 * table blocks.
 */
#include "reports/RtfReader.h"

#include <QStringDecoder>
#include <algorithm>
#include <climits>
#include <set>

namespace zedo {

namespace {

// Destinations whose text is not part of what the document shows: tables of
// fonts, colours and styles, document information, pictures and objects, field
// instructions (links among them), headers, footers, notes, shapes.
const std::set<QByteArray> HiddenDestinations{"annotation",
                                              "atnauthor",
                                              "atnid",
                                              "author",
                                              "background",
                                              "bkmkend",
                                              "bkmkstart",
                                              "colortbl",
                                              "comment",
                                              "company",
                                              "creatim",
                                              "datastore",
                                              "docvar",
                                              "doccomm",
                                              "fldinst",
                                              "filetbl",
                                              "footer",
                                              "footerf",
                                              "footerl",
                                              "footerr",
                                              "footnote",
                                              "generator",
                                              "header",
                                              "headerf",
                                              "headerl",
                                              "headerr",
                                              "info",
                                              "keywords",
                                              "latentstyles",
                                              "listoverridetable",
                                              "listtable",
                                              "mmathPr",
                                              "nesttableprops",
                                              "nonesttables",
                                              "nonshppict",
                                              "object",
                                              "objdata",
                                              "operator",
                                              "pgdsctbl",
                                              "pict",
                                              "printim",
                                              "private",
                                              "result",
                                              "revtbl",
                                              "revtim",
                                              "rsidtbl",
                                              "shp",
                                              "shpinst",
                                              "shppict",
                                              "sp",
                                              "stylesheet",
                                              "subject",
                                              "tc",
                                              "themedata",
                                              "title",
                                              "colorschememapping",
                                              "userprops",
                                              "xe",
                                              "xmlnstbl",
                                              "pgptbl",
                                              "buptim"};

// The code page of a font's \fcharset; -1 for the document's own.
int charsetCodepage(int charset) {
    // Keyed by the \fcharset number; a charset not listed gives -1, so codepage() falls back to
    // the document's \ansicpg page.
    static const std::map<int, int> codepages{
        {0, 1252},   {2, 1252},   {77, 10000}, {128, 932},  {129, 949},  {130, 1361}, {134, 936},
        {136, 950},  {161, 1253}, {162, 1254}, {163, 1258}, {177, 1255}, {178, 1256}, {186, 1257},
        {204, 1251}, {222, 874},  {238, 1250}, {254, 437},  {255, 850}};
    const auto it = codepages.find(charset);
    return it == codepages.end() ? -1 : it->second;
}

// Turns a code page number into a name QStringDecoder accepts; any number without a listed name
// becomes "windows-" plus the number, e.g. 1251 gives windows-1251, and decode() falls back when
// that name is unknown.
QByteArray codepageName(int codepage) {
    switch (codepage) {
    case 437:
        return "IBM437";
    case 850:
        return "IBM850";
    case 866:
        return "IBM866";
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 950:
        return "Big5";
    case 10000:
        return "macintosh";
    case 20866:
        return "KOI8-R";
    case 65001:
        return "UTF-8";
    default:
        return "windows-" + QByteArray::number(codepage);
    }
}

bool isLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Gives -1 for any non-hex character, which controlSymbol() uses to leave out a malformed \'
// escape.
int hexValue(char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

// Defined only here, so RtfReader.h holds it as an incomplete type behind m_decoders; decode()
// makes one decoder per code page on first use and reuses it.
struct RtfReader::Decoders {
    std::map<int, QStringDecoder> byCodepage;
};

RtfReader::RtfReader(const std::atomic<bool>* cancel)
    : m_cancel(cancel), m_decoders(std::make_unique<Decoders>()) {}

// Defaulted here, where Decoders is complete, because std::unique_ptr must see the full type to
// delete it.
RtfReader::~RtfReader() = default;

void RtfReader::fail(const QString& reason) {
    m_reason = reason;
}

RtfReader::Outcome RtfReader::read(const QByteArray& rtf) {
    // Kept as a member because step() and the parse helpers index it directly.
    m_rtf = rtf;
    // The prefix check also guarantees that the first byte is '{', so the first step() pushes the
    // root group and the loop below starts with a non-empty stack.
    if (!m_rtf.startsWith("{\\rtf")) {
        fail(QStringLiteral("это не документ RTF"));
        return Outcome::NotReadable;
    }
    // The loop ends as soon as m_states empties at the root's closing brace, so any bytes after it
    // are ignored and a '}' never meets an empty stack.
    qsizetype at = 0;
    // The root group is open from the first byte on until it closes.
    do {
        // Checked once per token; a relaxed load is enough because only the flag itself is read.
        if (m_cancel && m_cancel->load(std::memory_order_relaxed))
            return Outcome::Cancelled;
        at = step(at);
        if (at < 0)
            return Outcome::NotReadable;
    } while (!m_states.empty() && at < m_rtf.size());
    // Input ran out before the root group closed, e.g. "{\rtf1 text" with no final brace.
    if (!m_states.empty()) {
        fail(QStringLiteral("документ оборван"));
        return Outcome::NotReadable;
    }
    // Closes a last paragraph or row that had no \par or \row, so text that ends without a break
    // still counts for hasText().
    finish();
    // A document holding only blanks or hidden destinations is refused rather than shown empty.
    if (!m_text.hasText()) {
        fail(QStringLiteral("в нем нет текста"));
        return Outcome::NotReadable;
    }
    return Outcome::Read;
}

// Reads what begins at `at`; the position after it, or -1 when the document is
// refused.
qsizetype RtfReader::step(qsizetype at) {
    const char c = m_rtf[at];
    switch (c) {
    case '{':
        // Pending bytes belong to the enclosing group's font and formatting, so they are decoded
        // before the state is saved.
        flush();
        // m_states holds one entry per open group, the root included; with MaxDepth 1000, the
        // 1001st nested '{' is refused.
        if (int(m_states.size()) >= MaxDepth) {
            fail(QStringLiteral("группы в нем вложены друг в друга глубже %1 уровней")
                     .arg(MaxDepth));
            return -1;
        }
        // The current state is pushed and also stays current, so the new group inherits everything
        // until its own control words change it.
        m_states.push_back(m_state);
        m_skipFallback = 0;
        return at + 1;
    case '}':
        flush();
        // Restores the state saved by the matching '{', dropping whatever the group set.
        m_state = m_states.back();
        m_states.pop_back();
        m_skipFallback = 0;
        return at + 1;
    case '\\':
        return parseControl(at);
    // Bare line breaks are only layout in RTF source; paragraphs end with \par or with an escaped
    // line break.
    case '\r':
    case '\n':
        return at + 1;
    case '\0':
        fail(QStringLiteral("в нем нулевые байты"));
        return -1;
    default:
        // Tab is the only control byte allowed in text; any other byte below 0x20 refuses the
        // document.
        if (uchar(c) < 0x20 && c != '\t') {
            fail(QStringLiteral("в нем двоичные данные"));
            return -1;
        }
        textByte(c);
        return at + 1;
    }
}

// Reads a control word or symbol at `at` (a backslash); the position after it.
qsizetype RtfReader::parseControl(qsizetype at) {
    qsizetype i = at + 1;
    // A backslash as the last byte reads nothing, and read() then reports the document cut short.
    if (i >= m_rtf.size())
        return i;
    if (!isLetter(m_rtf[i]))
        return controlSymbol(i);
    const qsizetype start = i;
    // A name longer than 32 letters is split: its remaining letters are read as text after the
    // word.
    while (i < m_rtf.size() && isLetter(m_rtf[i]) && i - start < 32)
        ++i;
    const QByteArray word = m_rtf.mid(start, i - start);
    bool negative = false;
    if (i < m_rtf.size() && m_rtf[i] == '-') {
        negative = true;
        ++i;
    }
    const qsizetype digits = i;
    qint64 value = 0;
    while (i < m_rtf.size() && isDigit(m_rtf[i])) {
        // Only the first 10 digits count, which qint64 holds without overflow; e.g. \fs99999999999
        // reads as 9999999999 and is then clamped to INT_MAX.
        if (i - digits < 10)
            value = value * 10 + (m_rtf[i] - '0');
        ++i;
    }
    const bool hasValue = i > digits;
    if (i < m_rtf.size() && m_rtf[i] == ' ')
        ++i; // the delimiter belongs to the word
    value = std::clamp<qint64>(negative ? -value : value, INT_MIN, INT_MAX);
    // The bytes after \bin may be anything, NUL included, so they are skipped here before step()
    // can refuse them; a length past the end stops at the end, and a negative length skips
    // nothing.
    if (word == "bin") {
        // Binary data of the given length, whatever it holds.
        flush();
        return std::min<qint64>(m_rtf.size(), i + std::max<qint64>(0, value));
    }
    // A missing number passes as 0 with hasValue false, which formatWord() reads as "on".
    controlWord(word, hasValue, int(value));
    return i;
}

qsizetype RtfReader::controlSymbol(qsizetype at) {
    const char c = m_rtf[at];
    switch (c) {
    case '\'': {
        // Each hex digit is read only if it lies inside the data; \'c1 gives byte 0xC1, which is
        // decoded later under the current code page.
        const int high = at + 1 < m_rtf.size() ? hexValue(m_rtf[at + 1]) : -1;
        const int low = at + 2 < m_rtf.size() ? hexValue(m_rtf[at + 2]) : -1;
        // Only the backslash and quote are consumed, so the characters after them are read as
        // plain text.
        if (high < 0 || low < 0)
            return at + 1; // not a byte: left out
        textByte(char(high * 16 + low));
        return at + 3;
    }
    case '\\':
    // Escaped braces and backslashes are literal text.
    case '{':
    case '}':
        textByte(c);
        return at + 1;
    case '~':
        appendText(QString(QChar(0x00A0)));
        return at + 1;
    case '_':
        appendText(QString(QChar(0x2011)));
        return at + 1;
    case '*':
        // Every \* group is hidden, whether its word is known or not, and nested groups inherit
        // this until the group closes.
        m_state.hidden = true; // a destination a reader may ignore
        return at + 1;
    // A backslash before a line break ends a paragraph, just as \par does.
    case '\r':
    case '\n':
        flush();
        endParagraph();
        return at + 1;
    default:
        return at + 1; // optional hyphens, index marks and the like
    }
}

void RtfReader::controlWord(const QByteArray& word, bool hasValue, int value) {
    // Inside the font table only \f and \fcharset matter: each entry is a nested group that
    // inherits fontTable, so in {\f0\fcharset204 ...} the charset is stored against font 0.
    if (m_state.fontTable) {
        if (word == "f")
            m_fontBeingDefined = value;
        else if (word == "fcharset" && m_fontBeingDefined >= 0)
            m_fontCharsets[m_fontBeingDefined] = value;
        // Any word here may change a charset, so codepage() works the page out again on its next
        // call.
        m_fontsChanged = true;
        return;
    }
    if (destination(word) || specialCharacter(word))
        return;
    if (word == "u") {
        flush();
        if (!m_state.hidden && m_skipFallback == 0) {
            const char16_t unit = char16_t(value < 0 ? value + 65536 : value);
            appendText(QString(QChar(unit)));
        }
        m_skipFallback = m_state.unicodeSkip;
        return;
    }
    formatWord(word, hasValue, value);
}

// Returns true when the word opens a destination; its text then stays out of m_text until its
// group closes.
bool RtfReader::destination(const QByteArray& word) {
    // The font table is hidden too, but controlWord() still reads its \f and \fcharset words.
    if (word == "fonttbl") {
        flush();
        m_state.fontTable = true;
        m_state.hidden = true;
        return true;
    }
    if (HiddenDestinations.count(word)) {
        flush();
        m_state.hidden = true;
        return true;
    }
    return false;
}

bool RtfReader::specialCharacter(const QByteArray& word) {
    static const std::map<QByteArray, QString> characters{
        {"tab", QStringLiteral("\t")},         {"line", QString(QChar(0x2028))},
        {"emdash", QString(QChar(0x2014))},    {"endash", QString(QChar(0x2013))},
        {"bullet", QString(QChar(0x2022))},    {"lquote", QString(QChar(0x2018))},
        {"rquote", QString(QChar(0x2019))},    {"ldblquote", QString(QChar(0x201C))},
        {"rdblquote", QString(QChar(0x201D))}, {"emspace", QString(QChar(0x2003))},
        {"enspace", QString(QChar(0x2002))},   {"qmspace", QString(QChar(0x2005))}};
    const auto it = characters.find(word);
    if (it != characters.end()) {
        appendText(it->second);
        return true;
    }
    // Section and page breaks also just end the paragraph; page layout is not kept.
    if (word == "par" || word == "sect" || word == "page") {
        flush();
        endParagraph();
    } else if (word == "cell") {
        flush();
        endCell();
    } else if (word == "nestcell") {
        // A table inside a cell: its cells become lines of the outer cell.
        flush();
        // The nested cell's paragraph joins the outer cell as a line, and the outer \cell closes
        // the cell later.
        m_cell.push_back(std::move(m_paragraph));
        m_paragraph = {};
    } else if (word == "row") {
        flush();
        endRow();
    } else {
        // Not a break: controlWord() passes the word on to formatWord().
        return false;
    }
    return true;
}

void RtfReader::formatWord(const QByteArray& word, bool hasValue, int value) {
    // A bare word or any non-zero number turns a switch on: \b is on, \b0 off, \b2 on.
    const bool on = !hasValue || value != 0;
    flush();
    m_fontsChanged = true; // cheaper than telling which words touch the code page
    if (word == "b")
        m_state.bold = on;
    else if (word == "i")
        m_state.italic = on;
    else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" || word == "ulth" ||
             word == "uldash" || word == "ulwave")
        m_state.underline = on;
    else if (word == "ulnone")
        m_state.underline = false;
    else if (word == "plain")
        m_state.bold = m_state.italic = m_state.underline = false;
    else if (word == "pard") {
        // \pard resets paragraph properties, so text after it is outside a table until \intbl
        // appears again.
        m_state.inTable = false;
        m_state.align = RtfText::Align::Left;
    } else if (word == "intbl")
        m_state.inTable = true;
    else if (word == "ql")
        m_state.align = RtfText::Align::Left;
    else if (word == "qc")
        m_state.align = RtfText::Align::Center;
    else if (word == "qr")
        m_state.align = RtfText::Align::Right;
    else if (word == "qj")
        m_state.align = RtfText::Align::Justify;
    else if (word == "f")
        m_state.font = value;
    else if (word == "deff")
        m_defaultFont = value;
    else if (word == "uc")
        m_state.unicodeSkip = std::clamp(value, 0, 16);
    else if (word == "ansicpg" && value > 0)
        m_ansiCodepage = value;
    else if (word == "pc")
        m_ansiCodepage = 437;
    else if (word == "pca")
        m_ansiCodepage = 850;
    else if (word == "mac")
        m_ansiCodepage = 10000;
}

void RtfReader::textByte(char byte) {
    if (m_skipFallback > 0) {
        --m_skipFallback;
        return;
    }
    if (m_state.hidden)
        return;
    // Bytes are decoded in runs of one code page; when a font change alters the page, the bytes
    // before it are decoded under the old page.
    const int page = codepage();
    if (!m_pending.isEmpty() && page != m_pendingCodepage)
        flush();
    m_pendingCodepage = page;
    m_pending += byte;
}

int RtfReader::codepage() {
    // Asked for every byte of text: worked out again only when the font changed.
    if (m_state.font == m_codepageFont && !m_fontsChanged)
        return m_fontCodepage;
    // A group with no \f uses \deff. m_codepageFont starts at -2, which no group's font has, so
    // the first call always works the page out.
    const int font = m_state.font >= 0 ? m_state.font : m_defaultFont;
    const auto it = m_fontCharsets.find(font);
    const int page = it == m_fontCharsets.end() ? -1 : charsetCodepage(it->second);
    // Cached against m_state.font rather than the resolved font; a later \deff still takes effect
    // because every format word sets m_fontsChanged.
    m_codepageFont = m_state.font;
    m_fontsChanged = false;
    // A font with no known charset, or one missing from the table, uses the \ansicpg page, which
    // is 1252 until one is given.
    m_fontCodepage = page > 0 ? page : m_ansiCodepage;
    return m_fontCodepage;
}

QString RtfReader::decode(const QByteArray& bytes, int codepage) {
    // Decoders are made once per code page and reused.
    auto it = m_decoders->byCodepage.find(codepage);
    if (it == m_decoders->byCodepage.end()) {
        // An unknown name gives an invalid decoder, so windows-1252 and then Latin-1 are tried;
        // whatever results is cached under the requested page number.
        QStringDecoder decoder(codepageName(codepage).constData());
        if (!decoder.isValid())
            decoder = QStringDecoder("windows-1252");
        if (!decoder.isValid())
            decoder = QStringDecoder(QStringConverter::Latin1);
        it = m_decoders->byCodepage.emplace(codepage, std::move(decoder)).first;
    }
    return it->second.decode(bytes);
}

void RtfReader::flush() {
    if (m_pending.isEmpty())
        return;
    // The clear() after the move leaves m_pending in a known empty state before appendText() runs.
    const QByteArray bytes = std::move(m_pending);
    m_pending.clear();
    appendText(decode(bytes, m_pendingCodepage));
}

void RtfReader::appendText(const QString& text) {
    // Hidden text is also dropped here, which covers special characters and \~ that never pass
    // through textByte().
    if (m_state.hidden || text.isEmpty())
        return;
    std::vector<RtfText::Run>& runs = m_paragraph.runs;
    // Text with the same bold, italic and underline as the last run joins that run, so runs change
    // only where formatting does.
    if (!runs.empty() && runs.back().bold == m_state.bold && runs.back().italic == m_state.italic &&
        runs.back().underline == m_state.underline) {
        runs.back().text += text;
        return;
    }
    runs.push_back({text, m_state.bold, m_state.italic, m_state.underline});
}

void RtfReader::endParagraph() {
    // The alignment in force at the paragraph's end applies to the whole paragraph.
    m_paragraph.align = m_state.align;
    // Inside a table, a \par only starts a new line in the current cell.
    if (m_state.inTable) {
        m_cell.push_back(std::move(m_paragraph));
        m_paragraph = {};
        return;
    }
    // The first paragraph outside a table closes any cell or row left open, and resetting
    // m_tableOpen makes the next row start a new table block.
    if (!m_cell.empty() || !m_row.empty())
        endRow(); // a row left unfinished ends with the table
    m_tableOpen = false;
    RtfText::Block block;
    block.paragraph = std::move(m_paragraph);
    m_paragraph = {};
    m_text.blocks.push_back(std::move(block));
}

void RtfReader::endCell() {
    m_paragraph.align = m_state.align;
    // The open paragraph becomes the cell's last line even when it is empty, so an empty \cell
    // still yields a cell and the columns keep their places.
    m_cell.push_back(std::move(m_paragraph));
    m_paragraph = {};
    m_row.push_back(std::move(m_cell));
    m_cell = {};
}

void RtfReader::endRow() {
    // Text after a row's last \cell becomes a final cell of its own.
    if (!m_cell.empty() || !m_paragraph.runs.empty())
        endCell();
    // A \row with no cells adds nothing, so no empty table is made.
    if (m_row.empty())
        return;
    // Consecutive rows share one block until a paragraph outside the table closes it.
    if (!m_tableOpen) {
        m_text.blocks.emplace_back();
        m_tableOpen = true;
    }
    // back() is this table's block, because endParagraph() resets m_tableOpen whenever it adds a
    // block.
    m_text.blocks.back().table.push_back(std::move(m_row));
    m_row = {};
}

void RtfReader::finish() {
    // Decodes the last bytes before the final paragraph or row is closed.
    flush();
    if (!m_cell.empty() || !m_row.empty())
        endRow();
    if (!m_paragraph.runs.empty()) {
        // Forced outside the table so the trailing paragraph becomes a block of its own rather
        // than a line of a cell that no row would take.
        m_state.inTable = false;
        endParagraph();
    }
}

} // namespace zedo
