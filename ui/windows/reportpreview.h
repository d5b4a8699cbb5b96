// The configuration report's print preview: print it, or save it as PDF through the
// print dialog; "Pokaż hasła" shows the secrets the report masks otherwise.
#pragma once

#include <QPrintPreviewDialog>

#include <functional>

class QCheckBox;
class QPrinter;

namespace arvel {

class ReportPreview : public QPrintPreviewDialog {
    Q_OBJECT
public:
    // `build` makes the report's HTML, with or without the secrets.
    ReportPreview(std::function<QString(bool showSecrets)> build, QPrinter* printer, QWidget* parent = nullptr);

    QCheckBox* showSecretsBox() const { return showSecrets_; }
    // The HTML the preview shows now.
    const QString& html() const { return html_; }

private:
    void paint(QPrinter* printer);

    std::function<QString(bool)> build_;
    QCheckBox* showSecrets_ = nullptr;
    QString html_;
};

} // namespace arvel
