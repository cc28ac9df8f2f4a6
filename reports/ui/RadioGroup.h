#pragma once

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace zedo {

// A framed group of radio buttons chosen by index, the items laid out in columns
// (filled row by row).
class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString& caption, const QStringList& items, int columns,
                QWidget* parent = nullptr);

    // The index of the chosen item; -1 when none is.
    int itemIndex() const;
    void setItemIndex(int index);
    QString itemText(int index) const;
    int count() const;
    QRadioButton* button(int index) const;

private:
    QButtonGroup* m_buttons = nullptr;
};

} // namespace zedo
