#pragma once

#include "model/resulttable.h"

#include <QObject>

#include <functional>

class ExportImport;
class FileDialogs;
class MessageBoxes;
class ResultSortModel;

// The table to a file and names from a file, through the desktop's file dialogs or a file
// dropped on the table.
class FileTransfer : public QObject
{
    Q_OBJECT

public:
    static inline const QString ExportButton = QStringLiteral("ExportFile");
    static inline const QString ImportButton = QStringLiteral("ImportFile");
    static inline const QString CsvFilter = QStringLiteral("CSV 表格 (*.csv)");
    static inline const QString TextFilter = QStringLiteral("文本文件，一行一个域名 (*.txt)");
    // A list of names this size is far beyond any day of deletions (a million names fill
    // about 20 MB); anything bigger is no list the table should take.
    static constexpr qint64 MaxImportBytes = 32 * 1024 * 1024;

    // `shown` gives the order in which each view shows its rows.
    FileTransfer(ResultTable &table, std::function<const ResultSortModel &(ResultView)> shown,
                 ExportImport &importer, MessageBoxes &boxes, QObject *parent = nullptr);

    // Which columns the table shows, for the CSV export; all without it.
    void setColumnShown(std::function<bool(int column)> shown) { m_columnShown = std::move(shown); }
    // Without dialogs the commands do nothing; the window sets its own.
    void setDialogs(FileDialogs *dialogs) { m_dialogs = dialogs; }
    FileDialogs *dialogs() const { return m_dialogs; }

    // 导出文件…: the visible view as CSV or as a list of domains, by the chosen filter or the
    // file's suffix.
    void exportFile_Click();
    // 导入文件…
    void importFile_Click();
    // Replaces the main view with the names of the file, as 确认添加 does with the box.
    void importFile(const QString &path);

private:
    ResultTable &m_table;
    std::function<const ResultSortModel &(ResultView)> m_shown;
    ExportImport &m_importer;
    MessageBoxes &m_boxes;
    FileDialogs *m_dialogs = nullptr;
    std::function<bool(int column)> m_columnShown;
};
