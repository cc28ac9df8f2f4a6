#include "reports/ReportWorkbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <locale.h>
#include <sys/stat.h>
#include <xlsxwriter.h>

namespace zedo {

namespace {

// A cell holds at most this many characters; a longer value is cut rather than
// losing the whole report.
constexpr qsizetype MaxCellLength = 32767;

QByteArray cellBytes(QString text) {
    if (text.size() > MaxCellLength) {
        qsizetype n = MaxCellLength;
        if (text.at(n - 1).isHighSurrogate())
            --n; // never split a character in two
        text.truncate(n);
    }
    return text.toUtf8();
}

// The workbook's XML takes numbers with a decimal point, while the library formats
// them through the C library, which follows the desktop's locale (a Russian one
// writes "0,7"). The C numeric rules hold on this thread while the guard lives;
// the rest of the program keeps showing numbers the user's way.
class CNumericLocale {
public:
    CNumericLocale()
        : m_c(newlocale(LC_NUMERIC_MASK, "C", duplocale(LC_GLOBAL_LOCALE))),
          m_previous(m_c ? uselocale(m_c) : nullptr) {}
    ~CNumericLocale() {
        if (!m_c)
            return;
        uselocale(m_previous);
        freelocale(m_c);
    }
    CNumericLocale(const CNumericLocale&) = delete;
    CNumericLocale& operator=(const CNumericLocale&) = delete;
    bool holds() const { return m_c != nullptr; }

private:
    locale_t m_c;
    locale_t m_previous;
};

// The reason in the user's words, with the library's own text for the record.
QString libraryError(lxw_error e) {
    QString reason;
    switch (e) {
    case LXW_ERROR_MEMORY_MALLOC_FAILED:
        reason = QStringLiteral("недостаточно памяти");
        break;
    case LXW_ERROR_CREATING_XLSX_FILE:
        reason = QStringLiteral("файл не создается (нет доступа к папке?)");
        break;
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
        reason = QStringLiteral("временный файл не создается или не читается");
        break;
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        reason = QStringLiteral("ошибка записи файла (диск переполнен?)");
        break;
    default:
        reason = QStringLiteral("ошибка записи книги");
        break;
    }
    return reason + QStringLiteral(" (") + QString::fromUtf8(lxw_strerror(e)) + u')';
}

// The rows of the sheet, written in order as constant-memory mode needs them.
class SheetWriter {
public:
    SheetWriter(lxw_worksheet* sheet, lxw_format* text) : m_sheet(sheet), m_text(text) {}

    // Every column of the report in the text format, so that the empty cells of the
    // range are text cells too.
    lxw_error formatColumns(int columns) {
        if (columns == 0)
            return LXW_NO_ERROR;
        return worksheet_set_column(m_sheet, 0, lxw_col_t(columns - 1), LXW_DEF_COL_WIDTH, m_text);
    }

    lxw_error cell(int row, int column, const QString& value) {
        if (value.isEmpty())
            return LXW_NO_ERROR; // the column's format covers it
        const QByteArray bytes = cellBytes(value);
        return worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), bytes.constData(),
                                      m_text);
    }

private:
    lxw_worksheet* m_sheet;
    lxw_format* m_text;
};

bool fail(QString* error, const QString& reason) {
    if (error)
        *error = reason;
    return false;
}

// Reports the share of rows done about every percent, and only when it changes.
class ProgressSteps {
public:
    ProgressSteps(int rows, const ReportWorkbook::Progress& progress)
        : m_rows(rows), m_step(std::max(1, rows / 100)), m_progress(progress) {}
    void done(int row) {
        if (!m_progress || (row % m_step != 0 && row != m_rows))
            return;
        const int percent = int(qint64(row) * 100 / std::max(1, m_rows));
        if (percent != m_last) {
            m_last = percent;
            m_progress(percent);
        }
    }

private:
    int m_rows;
    int m_step;
    const ReportWorkbook::Progress& m_progress;
    int m_last = -1;
};

// The rows of a constant-memory sheet go to a temporary file that the library
// opens and deletes at once. When the workbook fails to close (a full disk), the
// library leaves that file open, and its room on the disk stays taken until the
// program ends: every later report then fails too. Closed here when left open.
class SheetScratchFile {
public:
    explicit SheetScratchFile(lxw_worksheet* sheet) : m_file(sheet->optimize_tmpfile) {
        struct stat st {};
        if (m_file && ::fstat(::fileno(m_file), &st) == 0) {
            m_fd = ::fileno(m_file);
            m_device = st.st_dev;
            m_inode = st.st_ino;
        }
    }

    // Only after the workbook is gone, so that nothing uses the file any more. The
    // descriptor still naming the same deleted file means the library never closed it.
    void closeIfLeftOpen() {
        struct stat st {};
        if (m_fd >= 0 && ::fstat(m_fd, &st) == 0 && st.st_dev == m_device && st.st_ino == m_inode &&
            st.st_nlink == 0)
            std::fclose(m_file);
        m_fd = -1;
    }

private:
    FILE* m_file;
    int m_fd = -1;
    dev_t m_device = 0;
    ino_t m_inode = 0;
};

// Writes the workbook to `file`; the library's error on failure. The workbook is
// freed on every path.
lxw_error writeWorkbook(const QByteArray& file, QByteArray tmpdir, const QStringList& titles,
                        int rows, const ReportWorkbook::Cell& cell,
                        const ReportWorkbook::Progress& progress) {
    lxw_workbook_options options{};
    // Rows go straight to a temporary file rather than staying in memory, and the
    // texts are written inline rather than gathered into one table of strings.
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tmpdir.data();
    lxw_workbook* book = workbook_new_opt(file.constData(), &options);
    if (!book)
        return LXW_ERROR_MEMORY_MALLOC_FAILED;
    // The tab the user sees; without a name the library calls it "Sheet1".
    lxw_worksheet* sheet = workbook_add_worksheet(book, "Отчет");
    lxw_format* text = workbook_add_format(book);
    if (!sheet || !text) {
        lxw_workbook_free(book);
        return LXW_ERROR_CREATING_TMPFILE;
    }
    format_set_num_format(text, "@");
    SheetScratchFile scratch(sheet);
    SheetWriter writer(sheet, text);
    const int columns = int(titles.size());
    lxw_error e = writer.formatColumns(columns);
    for (int c = 0; e == LXW_NO_ERROR && c < columns; ++c)
        e = writer.cell(0, c, titles[c]);
    ProgressSteps steps(rows, progress);
    for (int r = 0; e == LXW_NO_ERROR && r < rows; ++r) {
        for (int c = 0; e == LXW_NO_ERROR && c < columns; ++c)
            e = writer.cell(r + 1, c, cell(r, c));
        steps.done(r + 1);
    }
    if (e == LXW_NO_ERROR)
        e = workbook_close(book); // frees the workbook whatever it returns
    else
        lxw_workbook_free(book);
    if (e != LXW_NO_ERROR)
        scratch.closeIfLeftOpen();
    return e;
}

} // namespace

bool ReportWorkbook::write(const QString& path, const QStringList& titles, int rows,
                           const Cell& cell, const Progress& progress, QString* error) {
    if (rows < 0 || rows > MaxRows)
        return fail(error, QStringLiteral("слишком много строк для листа: %1").arg(rows));
    // Written under a temporary name beside the workbook and renamed when complete,
    // so that a failed write never leaves a truncated workbook under its name.
    const QString temporary = path + QStringLiteral(".tmp");
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    QFile::remove(temporary);
    const CNumericLocale numbers;
    if (!numbers.holds())
        return fail(error, QString::fromLocal8Bit(std::strerror(errno)));
    const lxw_error e =
        writeWorkbook(QFile::encodeName(temporary), folder, titles, rows, cell, progress);
    if (e != LXW_NO_ERROR) {
        QFile::remove(temporary);
        return fail(error, libraryError(e));
    }
    if (std::rename(QFile::encodeName(temporary).constData(),
                    QFile::encodeName(path).constData()) != 0) {
        const QString reason = QString::fromLocal8Bit(std::strerror(errno));
        QFile::remove(temporary);
        return fail(error, reason);
    }
    return true;
}

} // namespace zedo
