// What the commands show of each type: one column list per output, in the order of the text.
#pragma once

#include "record.h"

#include <Calvix/Calvix>

namespace Calvix::Cli
{

// One numbered preview picture of a content item.
struct Preview
{
    int number = 0;
    QString picture;
    QString small;
};

// One value of private data under its key.
struct StoredValue
{
    QString key;
    QString value;
    QDateTime changed;
};

QList<StoredValue> storedValues(const PrivateData &data);

extern const Columns<Provider> providerColumns;
extern const Columns<Config> configColumns;
extern const Columns<Category> categoryColumns;
extern const Columns<Content> contentColumns; // a search result
extern const Columns<Content> contentDetailColumns; // one item shown in full
extern const Columns<Comment> commentColumns;
extern const Columns<Person> personColumns;
extern const Columns<StoredValue> storedValueColumns;

} // namespace Calvix::Cli
