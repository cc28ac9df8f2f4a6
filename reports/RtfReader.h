#pragma once

#include "reports/RtfText.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <map>
#include <memory>
#include <vector>

namespace zedo {

// Reads the text of an RTF document: paragraphs, tables, bold, italic and
// underline, Cyrillic in either of the forms writers use (\u escapes and code page
// bytes). Pictures, objects, field instructions, headers and every other
// destination are left out, so nothing in the file can make the view read another
// file or follow a link. Damaged input is refused with the reason, never shown in
// part: binary data, NUL bytes, a document cut short, groups nested beyond reason,
// a document without text.
class RtfReader {
public:
    // Deeper than any writer nests; each level costs a copy of the group's state.
    static constexpr int MaxDepth = 1000;

    enum class Outcome { Read, NotReadable, Cancelled };

    // `cancel`, when given, is looked at now and then; set, the reading stops.
    explicit RtfReader(const std::atomic<bool>* cancel = nullptr);
    ~RtfReader();
    RtfReader(const RtfReader&) = delete;
    RtfReader& operator=(const RtfReader&) = delete;

    Outcome read(const QByteArray& rtf);
    // The document read; moved out.
    RtfText takeText() { return std::move(m_text); }
    // Why the document is not readable, in the user's words.
    const QString& reason() const { return m_reason; }

private:
    struct State {
        bool bold = false;
        bool italic = false;
        bool underline = false;
        bool inTable = false;
        RtfText::Align align = RtfText::Align::Left;
        int font = -1;
        int unicodeSkip = 1; // \uc: characters that stand in for each \u
        bool hidden = false; // a destination whose text is not shown
        bool fontTable = false;
    };

    void fail(const QString& reason);
    qsizetype step(qsizetype at);
    void controlWord(const QByteArray& word, bool hasValue, int value);
    bool destination(const QByteArray& word);
    void formatWord(const QByteArray& word, bool hasValue, int value);
    bool specialCharacter(const QByteArray& word);
    qsizetype controlSymbol(qsizetype at);
    qsizetype parseControl(qsizetype at);
    void textByte(char byte);
    void appendText(const QString& text);
    void flush();
    int codepage();
    QString decode(const QByteArray& bytes, int codepage);
    void endParagraph();
    void endCell();
    void endRow();
    void finish();

    const std::atomic<bool>* m_cancel;
    QByteArray m_rtf;
    std::vector<State> m_states;
    State m_state;
    int m_skipFallback = 0; // fallback characters after a \u still to be skipped
    int m_ansiCodepage = 1252;
    int m_defaultFont = -1;
    int m_fontBeingDefined = -1;
    std::map<int, int> m_fontCharsets;
    int m_codepageFont = -2; // the font m_fontCodepage was worked out for
    int m_fontCodepage = 1252;
    bool m_fontsChanged = true;
    QByteArray m_pending; // code page bytes not yet decoded
    int m_pendingCodepage = 0;
    RtfText::Paragraph m_paragraph;
    RtfText::Cell m_cell;
    RtfText::Row m_row;
    bool m_tableOpen = false;
    RtfText m_text;
    QString m_reason;
    struct Decoders;
    std::unique_ptr<Decoders> m_decoders;
};

} // namespace zedo
