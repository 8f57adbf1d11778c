#pragma once
// The small pictures the designer's lists draw before their entries: data
// sets, fields, variable categories, variables, functions, band data
// sources and printers.

#include <QIcon>
#include <QStringList>

class QComboBox;
class QListWidget;

namespace reportdesigner {

enum class ListIcon { Dataset, Field, Category, Variable, Function, BandSource, Printer };

// The entry picture, 16 x 16 on a transparent ground.
QIcon ListIconPicture(ListIcon kind);

// Appends the texts, each with the picture.
void AddWithIcon(QListWidget &list, const QStringList &texts, ListIcon kind);
void AddWithIcon(QComboBox &box, const QStringList &texts, ListIcon kind);

} // namespace reportdesigner
