#include "bench/SearchBench.h"

#include "bench/BareChild.h"
#include "bench/Scenario.h"
#include "core/ClassifierInfo.h"
#include "core/Connection.h"
#include "core/Query.h"
#include "search/CodeSearch.h"
#include "search/ContextSearch.h"
#include "search/NamesIndex.h"
#include "worklist/WorkingList.h"

#include <utility>

namespace zedo::bench {

namespace {

constexpr int Classifier = classifier::Okved;
const QString CodeText = QStringLiteral("11");
const QString NameText = QStringLiteral("ремонт");
// Words in any form: "мебельная" finds "мебельных", "мебельные"...; the bare scan
// looks for their common head.
const QString FormsText = QStringLiteral("мебельная");
const QString FormsHead = QStringLiteral("мебельн");
constexpr int Presses = 2000;
constexpr int Additions = 5;

// The searches, their typed text and the way F3 goes on after the first hit.
class Searches {
public:
    Searches(const SearchInput& in, Scenario& scenario)
        : m_in(in), m_scenario(scenario), m_search(in.wl, in.probe, Classifier),
          m_suffix(QStringLiteral("_%1").arg(listSizeFor(scenario.size))) {
        m_search.setNamesIndex(&in.index);
        m_search.askText = [this](const QString&, const QString&, QString& text) {
            text = m_typed;
            return true;
        };
    }

    void codes() {
        firstCode();
        pressOn(QStringLiteral("search_part"));
    }

    void names() {
        firstName();
        pressOn(QStringLiteral("search_names"));
    }

private:
    // The bare engine of a first hit goes with its cache before the F3 lines.
    void firstCode() {
        m_typed = CodeText;
        const BareChild bare(m_in.database, m_in.password);
        qint64 bareRows = 0;
        m_pressed = 1;
        m_scenario.run(
            QStringLiteral("search_part_first") + m_suffix, [&] { m_search.MContextClick(); },
            [&] {
                return position() +
                       QStringLiteral("; bare: stock LIKE on codes, %1 rows").arg(bareRows);
            },
            [&] {
                const BareResult r = bare.likeCodes(CodeText);
                bareRows = r.count;
                return r;
            });
    }

    void firstName() {
        m_typed = NameText;
        const BareChild bare(m_in.database, m_in.password);
        BareResult scan;
        m_pressed = 1;
        const double programMs = m_scenario.run(
            QStringLiteral("search_names_first") + m_suffix, [&] { m_search.FindInNames(true); },
            [&] {
                return position() + QStringLiteral("; bare: scan of %1 MB of folded names, "
                                                   "%2 names")
                                        .arg(scan.dataMb, 0, 'f', 1)
                                        .arg(scan.count);
            },
            [&] { return scan = bare.scanNames(NameText); });
        qint64 rows = 0;
        m_scenario.runBare(
            QStringLiteral("bare_names_like") + m_suffix, programMs,
            [&] {
                const BareResult r = bare.likeNames(NameText);
                rows = r.count;
                return r;
            },
            [&] {
                return QStringLiteral("stock LIKE on names against search_names_first: %1 rows "
                                      "(stock LIKE folds ASCII letters only)")
                    .arg(rows);
            });
    }

    QString position() const {
        return QStringLiteral("%1 presses, at %2, %3 list codes not yet visited, list %4")
            .arg(m_pressed)
            .arg(m_in.wl.currentCode())
            .arg(m_search.pendingCount())
            .arg(m_in.list.recordCount());
    }

    // F3 through the list's pending codes, then a few presses past the list, each of
    // which adds a classifier code and so rebuilds the list.
    void pressOn(const QString& name) {
        auto note = [this] { return position(); };
        m_scenario.run(
            name + QStringLiteral("_f3_list") + m_suffix,
            [&] {
                for (m_pressed = 0; m_pressed < Presses && m_search.pendingCount() > 0; ++m_pressed)
                    m_search.MFContClick();
            },
            note);
        if (m_search.pendingCount() > 0)
            return;
        m_scenario.run(
            name + QStringLiteral("_f3_add_x%1").arg(Additions) + m_suffix,
            [&] {
                for (m_pressed = 0; m_pressed < Additions; ++m_pressed)
                    m_search.MFContClick();
            },
            note);
    }

    const SearchInput& m_in;
    Scenario& m_scenario;
    CodeSearch m_search;
    QString m_suffix;
    QString m_typed;
    int m_pressed = 0;
};

ContextSearch::Regions namesAndDescriptions() {
    ContextSearch::Regions regions{};
    for (const auto r : {ContextSearch::Group, ContextSearch::Description, ContextSearch::Excl})
        regions[r] = true;
    return regions;
}

QString bareNote(qint64 rows) {
    return QStringLiteral("; bare: stock LIKE '%%1%' over names and descriptions, %2 codes")
        .arg(FormsHead)
        .arg(rows);
}

// The index read anew from the file as at open (in place, so that it is never held
// twice), then a search of words in any form through it, each beside one stock LIKE
// scan of the columns by the bare engine in a child process.
void measureWordIndex(const SearchInput& in, Scenario& scenario) {
    qint64 bareRows = 0;
    const BareChild bare(in.database, in.password);
    {
        scenario.run(
            QStringLiteral("word_index_build"),
            [&] {
                Connection db;
                db.open(in.database, Connection::Mode::ReadOnly, in.password);
                in.index.build(db, classifierInfo(Classifier).TableName);
            },
            [&] {
                return QStringLiteral("%1 words, names and words index %2 MB of which words %3 MB")
                           .arg(in.index.words().wordCount())
                           .arg(double(in.index.memoryBytes()) / (1 << 20), 0, 'f', 1)
                           .arg(double(in.index.words().memoryBytes()) / (1 << 20), 0, 'f', 1) +
                       bareNote(bareRows);
            },
            [&] {
                const BareResult r = bare.contextSearch(FormsHead);
                bareRows = r.count;
                return r;
            });
    }
    Query scratch(in.probe.connection());
    ContextSearch search(scratch, Classifier);
    search.setNamesIndex(&in.index);
    search.setWordForms(true);
    QStringList found;
    scenario.run(
        QStringLiteral("context_words_union"),
        [&] { found = search.find(FormsText, namesAndDescriptions(), true, nullptr); },
        [&] {
            return QStringLiteral("\"%1\" in any form: %2 codes").arg(FormsText).arg(found.size()) +
                   bareNote(bareRows);
        },
        [&] {
            const BareResult r = bare.contextSearch(FormsHead);
            bareRows = r.count;
            return r;
        });
}

} // namespace

void measureQuickSearches(const SearchInput& in, Scenario& scenario) {
    // The index was built in the background since the classifier opened, as in the
    // program; what is left of its build is not any search's time.
    scenario.run(
        QStringLiteral("names_index_wait"), [&] { in.index.wait(); },
        [&] {
            return QStringLiteral("%1 codes, %2 MB, built in the background since open")
                .arg(in.index.size())
                .arg(double(in.index.memoryBytes()) / (1 << 20), 0, 'f', 1);
        });
    Searches searches(in, scenario);
    searches.codes();
    searches.names();
    measureWordIndex(in, scenario);
}

} // namespace zedo::bench
