#include "tools/Generator.h"

#include "core/ClassifierInfo.h"
#include "platform/SafeFileWriter.h"

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

namespace zedo {

namespace {

const QString Table = QStringLiteral("OKVED");

// SplitMix64: small, fast and the same on every platform and standard library,
// which the standard distributions are not; the file must depend on the seed only.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}

    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in [0, n); the modulo bias is far below anything a test data set notices.
    int below(int n) { return int(next() % std::uint64_t(n)); }
    int between(int low, int high) { return low + below(high - low + 1); }
    // Uniform in [0, 1).
    double unit() { return double(next() >> 11) * 0x1.0p-53; }
    bool percent(int p) { return below(100) < p; }
    const QString& pick(const QStringList& words) { return words[below(int(words.size()))]; }

private:
    std::uint64_t m_state;
};

QStringList words(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* w : list)
        out << QString::fromUtf8(w);
    return out;
}

// The words names are made of: an activity, then what it is done to (adjective and
// noun in the genitive plural), then qualifiers as the real classifier has them.
struct Vocabulary {
    QStringList activities = words({
        "Производство",
        "Выращивание",
        "Торговля оптовая",
        "Торговля розничная",
        "Ремонт",
        "Техническое обслуживание",
        "Обработка",
        "Переработка и консервирование",
        "Добыча",
        "Разведение",
        "Изготовление",
        "Монтаж",
        "Аренда и лизинг",
        "Хранение и складирование",
        "Транспортирование",
        "Распределение",
        "Сбор и обработка",
        "Испытание и сертификация",
        "Утилизация",
        "Упаковывание",
        "Проектирование",
        "Поставка",
        "Экспорт",
        "Импорт",
        "Обогащение",
        "Сортировка",
        "Очистка",
        "Наладка",
    });
    QStringList adjectives = words({
        "зерновых",        "молочных",
        "мясных",          "металлических",
        "деревянных",      "химических",
        "электронных",     "медицинских",
        "строительных",    "сельскохозяйственных",
        "промышленных",    "пищевых",
        "текстильных",     "кожаных",
        "бумажных",        "пластмассовых",
        "стеклянных",      "керамических",
        "ювелирных",       "оптических",
        "транспортных",    "энергетических",
        "горнодобывающих", "фармацевтических",
        "лакокрасочных",   "резиновых",
        "мебельных",       "полиграфических",
        "рыбных",          "хлебобулочных",
        "кондитерских",    "нефтяных",
        "газовых",         "лесных",
        "морских",         "бытовых",
        "офисных",         "спортивных",
        "музыкальных",     "измерительных",
        "холодильных",     "насосных",
        "подъемных",       "кабельных",
    });
    QStringList nouns = words({
        "культур",         "изделий",   "продуктов",      "материалов",  "конструкций",
        "машин",           "приборов",  "полуфабрикатов", "компонентов", "инструментов",
        "средств",         "товаров",   "препаратов",     "смесей",      "волокон",
        "тканей",          "удобрений", "красителей",     "механизмов",  "агрегатов",
        "деталей",         "узлов",     "элементов",      "покрытий",    "емкостей",
        "напитков",        "кормов",    "семян",          "саженцев",    "сплавов",
        "заготовок",       "установок", "систем",         "сооружений",  "комплектующих",
        "запасных частей",
    });
    QStringList qualifiers = words({
        "и прочих изделий",
        "кроме мебели",
        "в специализированных магазинах",
        "в неспециализированных магазинах",
        "за вознаграждение или на договорной основе",
        "для промышленного применения",
        "для бытовых нужд",
        "не включенных в другие группировки",
        "с использованием собственного сырья",
        "для сельского хозяйства",
        "из вторичного сырья",
        "по индивидуальному заказу населения",
        "в составе комплексных поставок",
        "для нужд строительства",
        "с последующей переработкой",
        "без последующей переработки",
        "и их частей",
        "и принадлежностей к ним",
        "для государственных нужд",
        "на внутреннем рынке",
        "через информационно-коммуникационную сеть Интернет",
        "в открытом грунте",
        "в защищенном грунте",
        "на экспорт",
        "включая монтаж и пусконаладочные работы",
        "прочих видов",
    });
};

constexpr int MinName = 30;
constexpr int MaxName = 120;

// A name of MinName..MaxName characters.
QString name(Random& rnd, const Vocabulary& v) {
    QString s = rnd.pick(v.activities) + u' ' + rnd.pick(v.adjectives) + u' ' + rnd.pick(v.nouns);
    const int target = rnd.between(MinName, MaxName);
    for (int misses = 0; s.size() < target;) {
        QString piece;
        switch (rnd.below(3)) {
        case 0:
            piece = QStringLiteral(", ") + rnd.pick(v.qualifiers);
            break;
        case 1:
            piece = u' ' + rnd.pick(v.qualifiers);
            break;
        default:
            piece = QStringLiteral(" и ") + rnd.pick(v.adjectives) + u' ' + rnd.pick(v.nouns);
            break;
        }
        // Every piece is shorter than MaxName - MinName, so a short name always grows;
        // a repeated piece is skipped, as no real name says the same thing twice.
        if (s.size() + piece.size() > MaxName || s.contains(piece.mid(2))) {
            if (s.size() >= MinName && ++misses == 4)
                break;
            continue;
        }
        s += piece;
    }
    return s;
}

QString lowerFirst(QString s) {
    if (!s.isEmpty())
        s[0] = s[0].toLower();
    return s;
}

int digits(int n) {
    int d = 1;
    while (n >= 10) {
        n /= 10;
        ++d;
    }
    return d;
}

// Shares `total` children among `parents`: each gets `minEach` first when there are
// enough, then in proportion to random weights (squared for a long tail), none over
// `cap`. `heavy`, when given, gets exactly `heavyCount` and nothing else.
std::vector<int> allocate(Random& rnd, int total, int parents, int cap, int minEach, bool skewed,
                          int heavy = -1, int heavyCount = 0) {
    std::vector<int> out(std::size_t(parents), 0);
    if (parents == 0)
        return out;
    int left = total;
    if (heavy >= 0) {
        out[std::size_t(heavy)] = heavyCount;
        left -= heavyCount;
        if (parents == 1) {
            out[0] += left;
            return out;
        }
    }
    const int others = heavy >= 0 ? parents - 1 : parents;
    if (left >= others * minEach) {
        for (int i = 0; i < parents; ++i) {
            if (i != heavy)
                out[std::size_t(i)] = minEach;
        }
        left -= others * minEach;
    }
    std::vector<double> weight(std::size_t(parents), 0.0);
    double sum = 0;
    for (int i = 0; i < parents; ++i) {
        if (i == heavy)
            continue;
        const double e = -std::log(1.0 - rnd.unit());
        weight[std::size_t(i)] = skewed ? e * e : e;
        sum += weight[std::size_t(i)];
    }
    const int pool = left;
    for (int i = 0; i < parents && sum > 0; ++i) {
        int& n = out[std::size_t(i)];
        const int want = int(double(pool) * weight[std::size_t(i)] / sum);
        const int take = std::min({want, cap - n, left});
        n += take;
        left -= take;
    }
    // What rounding and the cap held back goes one by one round the parents; the
    // level sizes are chosen so that the caps always leave room for it.
    for (int i = rnd.below(parents); left > 0; i = (i + 1) % parents) {
        if (i != heavy && out[std::size_t(i)] < cap) {
            ++out[std::size_t(i)];
            --left;
        }
    }
    return out;
}

void appendField(QByteArray& out, const QString& value) {
    const bool quote = value.contains(u',') || value.contains(u'"') || value.contains(u'\n') ||
                       value.contains(u'\r');
    if (!quote) {
        out += value.toUtf8();
        return;
    }
    QString q = value;
    q.replace(u'"', QStringLiteral("\"\""));
    out += '"';
    out += q.toUtf8();
    out += '"';
}

class Writer {
public:
    Writer(SafeFileWriter& file, std::uint64_t seed,
           const std::array<std::vector<int>, 5>& children, int classWidth)
        : m_file(file), m_rnd(seed), m_children(children), m_classWidth(classWidth) {
        for (std::size_t level = 0; level < children.size(); ++level) {
            std::vector<int>& first = m_firstChild[level];
            first.resize(children[level].size());
            int at = 0;
            for (std::size_t i = 0; i < first.size(); ++i) {
                first[i] = at;
                at += children[level][i];
            }
        }
    }

    bool writeAll(const QStringList& descriptionColumns) {
        m_buffer =
            "K_O_D,INTERPRET,REL_KOD,NUM_UR," + descriptionColumns.join(u',').toUtf8() + "\n";
        const int sections = int(m_children[0].size());
        for (int i = 0; i < sections && m_ok; ++i)
            node(0, i, QString(QChar(u'A' + i)), QString());
        flush();
        return m_ok;
    }

    QString widestParent;
    int widestChildren = 0;

private:
    // The code and then its whole branch, in code order as the real file has it.
    void node(int level, int index, const QString& code, const QString& parent) {
        row(level, code, parent);
        if (level + 1 == Generator::Levels || !m_ok)
            return;
        const int count = m_children[std::size_t(level)][std::size_t(index)];
        if (count > widestChildren) {
            widestChildren = count;
            widestParent = code;
        }
        const int first = m_firstChild[std::size_t(level)][std::size_t(index)];
        // Each parent numbers its deepest children with one width, so codes stay unique
        // and sort in number order: "01.11.11" for a few, "01.11.1001" for thousands.
        const int tail = digits(count);
        for (int c = 0; c < count; ++c)
            node(level + 1, first + c, childCode(level + 1, first + c, c, tail, code), code);
    }

    QString childCode(int level, int index, int position, int tail, const QString& parent) const {
        const QString digit = QString::number(position + 1);
        switch (level) {
        case 1: // classes are numbered across the sections, as in the real classifier
            return QString::number(index + 1).rightJustified(m_classWidth, u'0');
        case 2:
        case 4:
            return parent + u'.' + digit;
        case 3:
            return parent + digit;
        default:
            return parent + QString::number(position + 1).rightJustified(tail, u'0');
        }
    }

    QString description(const QString& lead, int low, int high, bool references) {
        QString s = lead;
        const int target = m_rnd.between(low, high);
        while (s.size() < target) {
            s += QStringLiteral("\n- ") + lowerFirst(name(m_rnd, m_words));
            if (references && !m_recent.isEmpty())
                s += QStringLiteral(", см. ") + m_rnd.pick(m_recent);
            s += u';';
        }
        s.chop(1);
        return s;
    }

    void row(int level, const QString& code, const QString& parent) {
        QString interpret = name(m_rnd, m_words);
        if (level == 0)
            interpret = interpret.toUpper();
        const QString group =
            m_rnd.percent(30)
                ? description(QStringLiteral("Эта группировка включает:"), 200, 600, false)
                : QString();
        const QString exclude =
            m_rnd.percent(15)
                ? description(QStringLiteral("Эта группировка не включает:"), 100, 400, true)
                : QString();
        appendField(m_buffer, code);
        m_buffer += ',';
        appendField(m_buffer, interpret);
        m_buffer += ',';
        appendField(m_buffer, parent);
        m_buffer += ',';
        m_buffer += QByteArray::number(level + 1);
        m_buffer += ',';
        appendField(m_buffer, group);
        m_buffer += ',';
        appendField(m_buffer, exclude);
        m_buffer += '\n';
        // Exclusions refer to codes written shortly before, which all exist.
        if (m_recent.size() < 64)
            m_recent << code;
        else
            m_recent[m_rnd.below(64)] = code;
        if (m_buffer.size() >= (1 << 20))
            flush();
    }

    void flush() {
        if (m_ok && !m_file.write(m_buffer))
            m_ok = false;
        m_buffer.clear();
    }

    SafeFileWriter& m_file;
    Random m_rnd;
    const std::array<std::vector<int>, 5>& m_children;
    std::array<std::vector<int>, 5> m_firstChild;
    int m_classWidth;
    Vocabulary m_words;
    QStringList m_recent;
    QByteArray m_buffer;
    bool m_ok = true;
};

} // namespace

Generator::Generator(int rows, std::uint64_t seed) : m_rows(rows), m_seed(seed) {}

void Generator::plan() {
    Random rnd(m_seed);
    std::array<int, Levels>& t = m_levelCounts;
    const int n = m_rows;
    auto share = [n](double fraction) { return int(std::lround(n * fraction)); };
    // Each level a few times the one above, most codes at the deepest; the middle
    // levels number children with one digit, hence at most nine a parent.
    t[0] = std::clamp(n / 20, 1, 21);
    t[1] = std::max(t[0], share(0.0008));
    t[2] = std::min(9 * t[1], std::max(t[1], share(0.004)));
    t[3] = std::min(9 * t[2], std::max(t[2], share(0.02)));
    t[4] = std::min(9 * t[3], std::max(t[3], share(0.08)));
    t[5] = n - (t[0] + t[1] + t[2] + t[3] + t[4]);

    const int unlimited = std::numeric_limits<int>::max();
    m_children[0] = allocate(rnd, t[1], t[0], unlimited, 1, false);
    m_children[1] = allocate(rnd, t[2], t[1], 9, 1, false);
    m_children[2] = allocate(rnd, t[3], t[2], 9, 1, false);
    m_children[3] = allocate(rnd, t[4], t[3], 9, 0, false);
    // One subgroup somewhere holds a hundredth of the classifier.
    const int heavy = rnd.below(t[4]);
    const int heavyCount = std::max(1, n / 100);
    m_children[4] = allocate(rnd, t[5], t[4], unlimited, 0, true, heavy, heavyCount);
}

bool Generator::write(const QString& path) {
    m_error.clear();
    if (m_rows < MinRows) {
        m_error = QStringLiteral("число кодов должно быть не меньше %1").arg(MinRows);
        return false;
    }
    const int index = ClassifierIndexOf(Table);
    if (index < 0 || classifierInfo(index).LevelNames.size() != Levels) {
        m_error = QStringLiteral("%1: в таблице классификаторов нет шестиуровневого %1").arg(Table);
        return false;
    }
    plan();
    // Written whole or not at all, like every file a user keeps.
    SafeFileWriter file(path);
    if (!file.open()) {
        m_error = file.error();
        return false;
    }
    // A stream of its own, so that changing the plan does not change every name.
    Writer writer(file, m_seed ^ 0x5A45444FULL, m_children, std::max(2, digits(m_levelCounts[1])));
    if (!writer.writeAll(classifierInfo(index).DescriptionColumns) || !file.finish() ||
        !file.commit()) {
        m_error = file.error();
        return false;
    }
    m_widestParent = writer.widestParent;
    m_widestChildren = writer.widestChildren;
    return true;
}

} // namespace zedo
