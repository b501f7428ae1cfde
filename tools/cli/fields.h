// What the commands show of each type: one column list per output, in the order of the text.
#pragma once

#include "record.h"

#include <Calvix/Calvix>

namespace Calvix::Cli
{

// One value of private data under its key.
struct StoredValue
{
    QString key;
    QString value;
    QDateTime changed;
};

QList<StoredValue> storedValues(const PrivateData &data);

// A category at its place in the tree: each parent is followed by its children.
struct CategoryNode
{
    Category category;
    int depth = 0; // 0 for a top category, an orphan, or one that only a cycle reaches
};

// In tree order, children in the server's order; every category once, even in a cycle.
QList<CategoryNode> categoryTree(const QList<Category> &categories);

extern const Columns<Provider> providerColumns;
extern const Columns<Config> configColumns;
extern const Columns<CategoryNode> categoryColumns;
extern const Columns<Content> contentColumns; // a search result
extern const Columns<Content> contentDetailColumns; // one item shown in full
extern const Columns<Comment> commentColumns;
extern const Columns<Person> personColumns;
extern const Columns<StoredValue> storedValueColumns;

} // namespace Calvix::Cli
