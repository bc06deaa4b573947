#pragma once

#include <filesystem>
#include <memory>

#include <QString>
#include <QWidget>

class QPlainTextEdit;
class QPrinter;
class QToolBar;

namespace vexmo {

class ModSubMain;

// The window that shows a generated design's listing, below the toolbar of the
// commands on it. It is made once, on first use, and lives until the program ends.
class FrmOutput : public QWidget
{
    Q_OBJECT

public:
    // The outer size the resize rule keeps as a minimum, in twips.
    static constexpr int kMinimumOuterWidth = 6600;
    static constexpr int kMinimumOuterHeight = 3750;

    // The file names the Save As dialog proposes, by design type.
    static QString proposedFileName(int designType);

    explicit FrmOutput(ModSubMain& program, QWidget* parent = nullptr);
    ~FrmOutput() override;

    // The box's whole content becomes the file's text (UTF-8). Throws GenerationError
    // when the file cannot be read; the box then keeps what it held.
    void loadListingFile(const std::filesystem::path& file);
    // Not modal; centred on the screen the first time.
    void showWindow();

    QPlainTextEdit* textBox() const { return RichTextBox1; }
    QToolBar* toolBar() const { return tbToolBar; }

public slots:
    // A toolbar button, by its key ("Save", "Print", "StartOver", "Cut", "Copy",
    // "Paste", "Help"); any other key does nothing.
    void tbToolBar_ButtonClick(const QString& key);

signals:
    // The user closed the window by its frame: the program ends.
    void Form_Unload();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createToolBar();
    void Form_Resize();

    void saveListing();
    void printListing();
    void startOver();
    void cutSelection();
    void copySelection();
    void pasteClipboard();
    bool writeListing(const QString& fileName);

    ModSubMain& m_program;
    QToolBar* tbToolBar = nullptr;
    QPlainTextEdit* RichTextBox1 = nullptr;
    bool m_shownBefore = false;
    // Kept from one command to the next, as the dialogs keep what the user chose.
    QString m_proposedSaveName;
    std::unique_ptr<QPrinter> m_printer;
};

} // namespace vexmo
