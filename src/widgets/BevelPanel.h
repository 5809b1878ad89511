#pragma once

#include <QFrame>

namespace merivand {

// A panel drawn as a raised area inside a sunken frame: an outer bevel
// lowered, an inner bevel raised, one pixel each.
class BevelPanel : public QFrame {
    Q_OBJECT
public:
    static constexpr int kBevelWidth = 1;

    explicit BevelPanel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace merivand
