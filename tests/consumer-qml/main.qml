import QtQml
import Calvix

// Lists the first page of the first provider's items, newest first, then quits:
// 0 when the page arrived, 1 when the provider or the page failed.
QtObject {
    id: root

    required property url providerFile
    property string failure
    property var lines: []

    property ProviderManager manager: ProviderManager {
        providerFiles: [root.providerFile]
        onReadyChanged: {
            if (!ready)
                return
            if (providers.rowCount() === 0)
                root.finish("no provider: " + errorString)
            else
                contents.load(providerAt(0))
        }
    }

    // With no view to ask for pages, the first one is asked for here.
    property ContentModel contents: ContentModel {
        id: contents
        property bool asked: false
        pageSize: 100
        sortMode: 0

        function load(provider) {
            contents.provider = provider
            asked = true
            fetchMore(index(-1, -1))
        }

        onLoadingChanged: {
            if (loading || !asked)
                return
            if (errorString.length > 0) {
                root.finish(errorString)
                return
            }
            for (let row = 0; row < rowCount(); ++row) {
                const index = contents.index(row, 0)
                root.lines.push(data(index, ContentModel.IdRole) + "\t" + data(index, ContentModel.NameRole))
            }
            root.lines.unshift(rowCount() + " of " + totalItems)
            root.finish("")
        }
    }

    function finish(why) {
        failure = why
        Qt.exit(why.length > 0 ? 1 : 0)
    }
}
