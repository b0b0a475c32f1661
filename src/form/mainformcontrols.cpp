// The controls of the main window with their captions and states at start.
#include "appsettings.h"
#include "mainform.h"

using namespace Qt::StringLiterals;
using Kind = FormControl::Kind;

void MainForm::createControls()
{
    FormModel &c = m_controls;

    // Search criteria
    c.addArray(Kind::OptionButton, u"Option1"_s,
               {u"4位"_s, u"5位"_s, u"6位"_s, u"7位"_s, u"8位"_s, u"所有"_s});
    c.control(u"Option1"_s, 5)->setValue(1);
    c.addArray(Kind::CheckBox, u"Check1"_s,
               {u"字母"_s, u"数字"_s, u"单双拼"_s, u"三拼 "_s, u"四拼以上"_s});
    c.control(u"Check1"_s, 0)->setValue(1);
    c.control(u"Check1"_s, 1)->setValue(1);
    c.addArray(Kind::OptionButton, u"Option2"_s,
               {u"com"_s, u"net"_s, u"org "_s, u".cc"_s, u".cn"_s, u".com.cn"_s});
    c.control(u"Option2"_s, 0)->setValue(1);
    c.add(Kind::ComboBox, u"Combo1"_s);
    c.add(Kind::TextBox, u"Text1"_s);
    c.add(Kind::Button, u"command1"_s, u"搜 索"_s);
    for (const QString &counter : {u"Label3"_s, u"Label4"_s, u"Label5"_s})
        c.add(Kind::Label, counter, u"0"_s);
    c.add(Kind::Label, SearchPanel::StatusControl); // failed pages or a failed list
    c.add(Kind::Label, StatusLine::Control); // run and search progress, rows listed

    // Single-domain look-up
    c.add(Kind::TextBox, u"Text2"_s, u"abc.com"_s);
    c.add(Kind::Button, u"Command2"_s, u"查 询"_s);
    c.addArray(Kind::Label, u"Label9"_s, {u"..."_s, u"..."_s, u"..."_s, u"..."_s, u"..."_s});

    // Measures and run control
    c.addArray(Kind::CheckBox, u"Check2"_s,
               {u"百度收录"_s, u"百度反链"_s, u"PR值"_s, u"雅虎反链"_s, u"Alexa"_s, u"注册"_s,
                u"备案"_s, u"百度词"_s, u"全加www"_s});
    for (int measure = 0; measure < 8; ++measure)
        c.control(u"Check2"_s, measure)->setValue(1);
    // Archive history and registration dates: off at first, so the classic layout stands.
    c.addArray(Kind::CheckBox, u"Check6"_s,
               {u"存档数"_s, u"首存"_s, u"末存"_s, u"注册于"_s, u"年龄"_s, u"到期"_s});
    c.add(Kind::CheckBox, u"Check5"_s, u"全部选择"_s)->setValue(1);
    c.add(Kind::Button, u"Command5"_s, u"开始查询"_s);
    c.add(Kind::Button, RetryFailedButton, u"重查失败"_s);
    c.add(Kind::Button, u"Command6"_s, u"停 止"_s);
    c.add(Kind::CheckBox, u"Check3"_s, u"停止"_s); // the run's stop flag

    // Result filter and query filter
    FormControl *condition = c.add(Kind::ComboBox, u"Combo4"_s, u"百度收录大于"_s);
    condition->setItems({u"百度收录大于"_s, u"百度反链大于"_s, u"PR值大于"_s, u"雅虎反链大于"_s,
                         u"Alexa排名小于"_s, u"可以注册域名"_s, u"有备案的域名"_s,
                         u"有中文词域名"_s, u"存档数大于"_s, u"首存早于"_s, u"年龄大于"_s});
    condition->setListOnly(true);
    c.add(Kind::TextBox, u"Text3"_s, u"0"_s);
    c.add(Kind::Button, u"Command11"_s, u"确 定"_s);
    c.add(Kind::Button, u"Command12"_s, u"返 回"_s);
    FormControl *composition = c.add(Kind::ComboBox, u"Combo3"_s, u"删除带-域名"_s);
    composition->setItems({u"删除带-域名"_s, u"全字母域名"_s});
    composition->setListOnly(true);
    c.add(Kind::Button, u"Command10"_s, u"确 定"_s);
    c.add(Kind::Button, u"Command13"_s, u"返 回"_s);
    c.add(Kind::Button, u"Command9"_s, u"过滤拼音米"_s);

    // Export and manual import
    c.add(Kind::CheckBox, u"Check4"_s, u"域名"_s)->setValue(1);
    c.addArray(Kind::OptionButton, u"Option3"_s,
               {u"百度收录"_s, u"百度反链"_s, u"PR值"_s, u"雅虎反链"_s, u"备案"_s, u"百度词"_s});
    c.add(Kind::Button, u"Command7"_s, u"确认导出"_s);
    c.add(Kind::Button, u"Command8"_s, u"手动导入"_s);
    c.add(Kind::Button, FileTransfer::ExportButton, u"导出文件…"_s);
    c.add(Kind::Button, FileTransfer::ImportButton, u"导入文件…"_s);
    // Enabled once the program gives it a settings file to edit.
    c.add(Kind::Button, AppSettings::Button, u"设置…"_s)->setEnabled(false);
    // Enabled once a local store is open.
    c.add(Kind::Button, HistoryButton, u"历史…"_s)->setEnabled(false);
    c.add(Kind::Panel, ImportPanel);
    c.add(Kind::TextBox, u"Text4"_s, ExportImport::Hint);
    c.add(Kind::Button, u"Command14"_s, u"确认添加"_s);
    c.add(Kind::Button, u"Command15"_s, u"清空"_s);
    c.add(Kind::Button, u"Command16"_s, u"关 闭"_s);
}
