// Internal header, not part of the public API.
#ifndef CALVIX_FOREIGNTYPES_H
#define CALVIX_FOREIGNTYPES_H

#include <Calvix/categorymodel.h>
#include <Calvix/commentmodel.h>
#include <Calvix/contentmodel.h>
#include <Calvix/providermodel.h>

#include <QtQml/qqml.h>

// The library's models under their own names; the library itself does not link Qt QML.
struct ForeignContentModel
{
    Q_GADGET
    QML_FOREIGN(Calvix::ContentModel)
    QML_NAMED_ELEMENT(ContentModel)
};

struct ForeignCategoryModel
{
    Q_GADGET
    QML_FOREIGN(Calvix::CategoryModel)
    QML_NAMED_ELEMENT(CategoryModel)
};

struct ForeignCommentModel
{
    Q_GADGET
    QML_FOREIGN(Calvix::CommentModel)
    QML_NAMED_ELEMENT(CommentModel)
};

struct ForeignProviderModel
{
    Q_GADGET
    QML_FOREIGN(Calvix::ProviderModel)
    QML_NAMED_ELEMENT(ProviderModel)
    QML_UNCREATABLE("A ProviderModel comes from ProviderManager.providers")
};

#endif
