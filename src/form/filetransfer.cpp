/*
 * Moves the name table to and from files. `exportFile_Click` writes the visible view either as CSV
 * of the shown columns or as a plain domain list, chosen by the file suffix or by the dialog
 * filter. `importFile_Click` and `importFile` read a file within `MaxImportBytes` and hand the
 * names to `ExportImport::replaceMainView`. When `m_dialogs` is null, both buttons do nothing.
 * When `m_columnShown` is empty, every column is exported.
 */
#include "filetransfer.h"

#include "exportimport.h"
#include "platform/filedialogs.h"
#include "platform/messageboxes.h"
#include "resultsortmodel.h"
#include "tablefile.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

FileTransfer::FileTransfer(ResultTable &table,
                           std::function<const ResultSortModel &(ResultView)> shown,
                           ExportImport &importer, MessageBoxes &boxes, QObject *parent)
    : QObject(parent)
    , m_table(table)
    , m_shown(std::move(shown))
    , m_importer(importer)
    , m_boxes(boxes)
{ }

void FileTransfer::exportFile_Click()
{
    const ResultView view = m_table.ActiveView();
    if (m_table.RowCount(view) == 0) {
        m_boxes.information(u"提示"_s, u"列表中没有域名，没有可导出的内容。"_s);
        return;
    }
    // This check comes after the empty-table message, so an empty table still tells the user why
    // nothing happened.
    if (!m_dialogs)
        return;
    QString filter;
    const QString suggested
        = u"域名-"_s + QDate::currentDate().toString(u"yyyy-MM-dd"_s) + u".csv"_s;
    QString path
        = m_dialogs->saveFileName(u"导出到文件"_s, suggested, {CsvFilter, TextFilter}, &filter);
    if (path.isEmpty())
        return;
    // The suffix is lowercased, so "A.CSV" counts as CSV. Any other suffix keeps its name and
    // gains one from the chosen filter; for example, "out.dat" with the text filter becomes
    // "out.dat.txt".
    const QString suffix = QFileInfo(path).suffix().toLower();
    bool asText = suffix == u"txt";
    if (suffix != u"csv" && suffix != u"txt") {
        asText = filter == TextFilter;
        path += asText ? u".txt"_s : u".csv"_s;
    }

    // Rows come from the view's sort model rather than straight from the table.
    const ResultSortModel &shown = m_shown(view);
    QList<int> columns;
    for (int column = 0; column < ResultColumn::Count; ++column) {
        if (!m_columnShown || m_columnShown(column))
            columns.append(column);
    }
    const QByteArray bytes = asText ? TableFile::domains(shown) : TableFile::csv(shown, columns);
    // Written aside and renamed at the end: a failed write never leaves half a file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        m_boxes.information(
            u"提示"_s,
            u"无法写入文件 %1：%2"_s.arg(QDir::toNativeSeparators(path), file.errorString()));
        return;
    }
    m_boxes.information(
        u"提示"_s,
        u"已导出 %1 行到 %2。"_s.arg(shown.rowCount()).arg(QDir::toNativeSeparators(path)));
}

void FileTransfer::importFile_Click()
{
    if (!m_dialogs)
        return;
    const QString path = m_dialogs->openFileName(u"从文件导入域名"_s,
                                                 {u"域名列表 (*.txt *.csv)"_s, u"所有文件 (*)"_s});
    if (!path.isEmpty())
        importFile(path);
}

void FileTransfer::importFile(const QString &path)
{
    const QString shownPath = QDir::toNativeSeparators(path);
    QFile file(path);
    // A directory is reported the same way as a file that cannot be opened.
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        m_boxes.information(u"提示"_s, u"无法读取文件 %1。"_s.arg(shownPath));
        return;
    }
    // Read with the bound, not by the stated size: a pipe or device states none.
    const QByteArray bytes = file.read(MaxImportBytes + 1);
    // Reading one byte past the bound tells an oversized file from one exactly at the bound, which
    // is accepted. The limit is shown in whole megabytes.
    if (bytes.size() > MaxImportBytes) {
        m_boxes.information(
            u"提示"_s,
            u"文件 %1 超过 %2 MB，没有导入。"_s.arg(shownPath).arg(MaxImportBytes / (1024 * 1024)));
        return;
    }
    // All further handling, including the "nothing to add" message, is left to `replaceMainView`.
    m_importer.replaceMainView(TableFile::namesOf(bytes));
}
