#pragma once

#include <QColor>
#include <QDialog>
#include <QStringList>

#include <functional>

class QPushButton;
class QScrollArea;

// A modal question with a title symbol, lines of text and two buttons. It closes itself before its action
// runs. Opened with open(), so no nested event loop runs; tests find it by object name.
class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    struct Spec {
        QString objectName;
        QString titleIcon;
        QColor titleIconColor;
        QString title;
        QStringList lines; // an empty text gives an empty line
        QString cancelText = QStringLiteral("Batal");
        QString confirmText;
        QString confirmIcon; // optional
        QColor confirmColor;
        // The action destroys or replaces data: the dialog opens on "Batal", and Enter cancels.
        bool destructive = false;
    };

    ConfirmDialog(const Spec& spec, std::function<void()> onConfirm, QWidget* parent);

    QPushButton* confirmButton() const { return _confirm; }
    QPushButton* cancelButton() const { return _cancel; }
    // Places a choice (for example a check box) between the text and the buttons.
    void addOption(QWidget* option);

    // Shows the dialog window-modal and deletes it when closed.
    static ConfirmDialog* ask(const Spec& spec, std::function<void()> onConfirm, QWidget* parent);

    // Fits the text to the screen (it scrolls when longer) as the dialog opens.
    void setVisible(bool visible) override;

private:
    QScrollArea* _scroll;
    bool _fitted = false;
    QPushButton* _confirm;
    QPushButton* _cancel;
};

// Shared look of dialog buttons.
namespace DialogStyle {
QString filledButton(const QColor& color);
QString outlinedButton(const QColor& color);
QString textButton();
QString dialogSheet();
} // namespace DialogStyle
