#pragma once

#include <filesystem>

#include <QWidget>

class QPlainTextEdit;
class QToolBar;

namespace vexmo {

// The window that shows a generated design's listing, below the toolbar of the
// commands on it. It is made once, on first use, and lives until the program ends.
class FrmOutput : public QWidget
{
    Q_OBJECT

public:
    // The outer size the resize rule keeps as a minimum, in twips.
    static constexpr int kMinimumOuterWidth = 6600;
    static constexpr int kMinimumOuterHeight = 3750;

    explicit FrmOutput(QWidget* parent = nullptr);
    ~FrmOutput() override;

    // The box's whole content becomes the file's text (UTF-8). Throws GenerationError
    // when the file cannot be read; the box then keeps what it held.
    void loadListingFile(const std::filesystem::path& file);
    // Not modal; centred on the screen the first time.
    void showWindow();

    QPlainTextEdit* textBox() const { return RichTextBox1; }
    QToolBar* toolBar() const { return tbToolBar; }

signals:
    // A toolbar button, by its key ("Save", "Print", "StartOver", "Cut", "Copy",
    // "Paste", "Help").
    void tbToolBar_ButtonClick(const QString& key);
    // The user closed the window by its frame: the program ends.
    void Form_Unload();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void createToolBar();
    void Form_Resize();

    QToolBar* tbToolBar = nullptr;
    QPlainTextEdit* RichTextBox1 = nullptr;
    bool m_shownBefore = false;
};

} // namespace vexmo
