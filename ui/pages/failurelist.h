// The failure list "Awarie" of the online page: rebuilt from the three failure
// bytes of every status record.
#pragma once

#include <QGroupBox>

#include <array>
#include <cstdint>

class QListWidget;

namespace arvel {

class FailureList : public QGroupBox {
    Q_OBJECT
public:
    explicit FailureList(QWidget* parent = nullptr);
    // ShowFailures: empties the list and appends the texts of the set failures.
    void ShowFailures(uint8_t f0, uint8_t f1, uint8_t f2);
    // After a language switch: the same failures in the new language.
    void retranslate();
    QListWidget* list() const { return awariapcb_; }

private:
    QListWidget* awariapcb_;
    std::array<uint8_t, 3> last_{};
};

} // namespace arvel
