import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import QtQuick.Window
import Calvix

ApplicationWindow {
    id: window
    // At most 1280×800, and never larger than the screen at any scale.
    width: Math.min(1280, Math.floor(Screen.desktopAvailableWidth * 0.92))
    height: Math.min(800, Math.floor(Screen.desktopAvailableHeight * 0.9))
    minimumWidth: Math.min(640, Screen.desktopAvailableWidth)
    minimumHeight: Math.min(420, Screen.desktopAvailableHeight)
    visible: true
    title: qsTr("Calvix Store")

    property list<url> providerFiles
    // When set: search for this and open the first item found (used for screenshots).
    property string openSearch: ""
    readonly property bool openFirstItem: openSearch !== ""
    // When set: open the Downloads panel with this item's first file downloading (screenshots).
    property bool showDownloads: false
    // When set: open the Updates page once the check is done (screenshots).
    property bool showUpdates: false
    // True once a provider's catalog is on screen; the screenshot mode waits for it.
    readonly property bool settled: manager.ready && !categories.loading && !contents.loading
                                    && grid.count > 0 && (!openFirstItem || stack.depth > 1)
                                    && (!showDownloads || downloadsPanel.opened)
                                    && !installedModel.checking && (!showUpdates || stack.depth > 1)

    // Every download of this session; they belong to the window, so leaving a page stops none.
    property var downloads: []
    // Where files are saved; the user's download folder unless set.
    property url downloadFolder: LocalFiles.downloadFolder
    // Search all categories unless the user narrows the search to the chosen one.
    property bool searchInCategory: false
    readonly property string categoryName: categoryPane.selectedName

    ProviderManager {
        id: manager
        providerFiles: window.providerFiles
    }
    CategoryModel { id: categories }
    Account {
        id: userAccount
        provider: contents.provider
    }
    ContentModel {
        id: contents
        pageSize: 24
        search: window.openSearch
        categoryIds: search !== "" && !window.searchInCategory ? [] : categoryPane.selectedIds
        sortMode: sortBox.currentValue
    }
    // What is installed, in the registry the command-line client shares, and its updates.
    InstalledModel {
        id: installedModel
        providers: manager.providers
    }
    Installer {
        id: storeInstaller
        provider: contents.provider
        model: installedModel
        categories: categories
    }
    Component {
        id: downloadComponent
        FileDownload {
            property string itemName
        }
    }

    function chooseProvider(row) {
        if (row < 0 || row >= manager.providers.rowCount())
            return
        const provider = manager.providerAt(row)
        categoryPane.choose(-1)
        categories.provider = provider
        contents.provider = provider
        stack.pop(null)
        installedModel.checkUpdates()
    }

    // The Installed page, or with updates true the Updates page; from the grid.
    function openInstalled(updates) {
        if (stack.depth > 1)
            stack.pop(null)
        stack.push(installedComponent, { onlyUpdates: updates })
        if (updates)
            installedModel.checkUpdates()
    }

    function openItem(row) {
        if (row < 0 || row >= grid.count)
            return
        stack.push(detailComponent, { content: contents.data(contents.index(row, 0), ContentModel.ContentRole),
                                      provider: contents.provider })
    }

    // The newest download of link, or null.
    function downloadOf(link) {
        for (let i = downloads.length - 1; i >= 0; --i) {
            if (downloads[i].url.toString() === link.toString())
                return downloads[i]
        }
        return null
    }

    // Downloads file (a map of ContentDetails.files with the item's contentId) unless it runs already or is in the folder:
    // then the user is told so and may replace it.
    function download(file, itemName, replace) {
        const running = downloadOf(file.link)
        if (running && running.state === FileDownload.Running) {
            downloadsPanel.open()
            return running
        }
        const existing = LocalFiles.existingFile(downloadFolder, file.name, file.contentId, file.number)
        if (existing.toString() !== "" && !replace) {
            existsDialog.ask(file, itemName, existing)
            return null
        }
        // The item and file number, so that the job asks the server for a fresh link (and the
        // server counts the download); the link only names the download in the panel.
        const job = downloadComponent.createObject(window, { provider: contents.provider, contentId: file.contentId,
                                                             number: file.number, url: file.link,
                                                             fileName: file.name, folder: downloadFolder,
                                                             overwrite: replace,
                                                             itemName: itemName })
        downloads = downloads.concat([job])
        job.start()
        return job
    }

    function retryFailed() {
        if (manager.errorString !== "" && manager.providers.rowCount() === 0)
            manager.reload()
        else
            contents.retry()
    }

    // Ctrl+R: the provider file again, then the catalog it names.
    function reloadAll() {
        manager.reload()
        installedModel.reload()
    }

    function search(text) {
        searchDelay.stop()
        contents.search = text
        if (stack.depth > 1)
            stack.pop(null)
    }

    Connections {
        target: manager.providers
        function onRowsInserted() {
            if (providerBox.currentIndex < 0)
                providerBox.currentIndex = 0
            window.chooseProvider(providerBox.currentIndex)
        }
        function onModelReset() { providerBox.currentIndex = manager.providers.rowCount() > 0 ? 0 : -1 }
    }
    Connections {
        target: contents
        function onLoadingChanged() {
            if (window.openFirstItem && !contents.loading && grid.count > 0 && stack.depth === 1)
                window.openItem(0)
        }
    }

    Shortcut { sequence: StandardKey.Find; onActivated: { searchField.forceActiveFocus(); searchField.selectAll() } }
    Shortcut { sequence: "Ctrl+R"; onActivated: window.reloadAll() }
    Shortcut { sequence: "Ctrl+J"; onActivated: downloadsPanel.opened ? downloadsPanel.close() : downloadsPanel.open() }

    header: ToolBar {
        implicitHeight: 60
        background: Rectangle {
            color: "white"
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "#e1e4e8" }
        }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 12
            spacing: 12
            Label {
                text: qsTr("Calvix Store")
                font.pixelSize: 20
                font.bold: true
                color: "#1a73e8"
                Layout.leftMargin: 8
                Layout.rightMargin: 8
                visible: window.width > 900
            }
            ComboBox {
                id: providerBox
                objectName: "providerBox"
                Layout.preferredWidth: 200
                model: manager.providers
                textRole: "name"
                currentIndex: -1
                displayText: currentIndex < 0 ? (manager.ready ? qsTr("No provider") : qsTr("Loading providers\u2026")) : currentText
                onActivated: index => window.chooseProvider(index)
                Accessible.name: qsTr("Provider")
            }
            TextField {
                id: searchField
                objectName: "searchField"
                text: window.openSearch
                Layout.fillWidth: true
                Layout.maximumWidth: 520
                placeholderText: qsTr("Search (Ctrl+F)")
                selectByMouse: true
                Accessible.name: qsTr("Search")
                Accessible.description: window.searchScopeText
                onTextEdited: searchDelay.restart()
                onAccepted: { window.search(text); grid.forceActiveFocus() }
                Keys.onDownPressed: grid.forceActiveFocus()
                Keys.onEscapePressed: {
                    if (text !== "") { text = ""; window.search("") }
                    else if (stack.depth > 1) stack.pop(null)
                    else grid.forceActiveFocus()
                }
                Timer { id: searchDelay; interval: 350; onTriggered: window.search(searchField.text) }
            }
            Item { Layout.fillWidth: true }
            Label { text: qsTr("Sort by"); color: "#5f6368"; visible: window.width > 1000 }
            ComboBox {
                id: sortBox
                objectName: "sortBox"
                Layout.preferredWidth: 140
                textRole: "text"
                valueRole: "value"
                // The values of Provider::SortMode.
                model: [{ text: qsTr("Newest"), value: 0 }, { text: qsTr("Name"), value: 1 },
                        { text: qsTr("Rating"), value: 2 }, { text: qsTr("Downloads"), value: 3 }]
                Accessible.name: qsTr("Sort order")
            }
            Button {
                id: accountButton
                objectName: "accountButton"
                visible: providerBox.count > 0
                flat: userAccount.signedIn
                text: userAccount.signedIn ? userAccount.user : qsTr("Sign in")
                onClicked: if (!userAccount.signedIn) signInDialog.open()
                Accessible.name: userAccount.signedIn ? qsTr("Signed in as %1").arg(userAccount.user) : qsTr("Sign in")
            }
            Button {
                objectName: "installedButton"
                text: qsTr("Installed")
                onClicked: window.openInstalled(false)
                Accessible.name: qsTr("Installed items, %n", "", installedModel.count)
            }
            Button {
                id: updatesButton
                objectName: "updatesButton"
                text: qsTr("Updates")
                onClicked: window.openInstalled(true)
                Accessible.name: installedModel.updateCount > 0 ? qsTr("Updates, %n available", "", installedModel.updateCount)
                                                                : qsTr("Updates")
                rightPadding: badge.visible ? badge.width + 14 : 12
                // The number of updates, on the button.
                Rectangle {
                    id: badge
                    objectName: "updateBadge"
                    visible: installedModel.updateCount > 0
                    anchors.right: parent.right
                    anchors.rightMargin: 6
                    anchors.verticalCenter: parent.verticalCenter
                    height: 20
                    width: Math.max(20, badgeText.implicitWidth + 10)
                    radius: 10
                    color: "#d93025"
                    Label {
                        id: badgeText
                        objectName: "updateBadgeText"
                        anchors.centerIn: parent
                        text: installedModel.updateCount
                        color: "white"
                        font.pixelSize: 12
                        font.bold: true
                    }
                }
            }
            Button {
                id: downloadsButton
                objectName: "downloadsButton"
                readonly property int running: {
                    let n = 0
                    for (let i = 0; i < window.downloads.length; ++i)
                        n += window.downloads[i].state === FileDownload.Running ? 1 : 0
                    return n
                }
                text: running > 0 ? qsTr("Downloads (%1)").arg(running) : qsTr("Downloads")
                onClicked: downloadsPanel.opened ? downloadsPanel.close() : downloadsPanel.open()
                Accessible.name: running > 0 ? qsTr("Downloads, %n running", "", running) : qsTr("Downloads")
            }
        }
    }

    readonly property string searchScopeText: contents.search === "" ? ""
        : contents.categoryIds.length === 0 ? qsTr("Searching all categories")
        : qsTr("Searching only in %1").arg(window.categoryName)

    footer: ToolBar {
        implicitHeight: 34
        background: Rectangle { color: "#f3f4f6"; Rectangle { width: parent.width; height: 1; color: "#e1e4e8" } }
        RowLayout {
            anchors.fill: parent
            Label {
                objectName: "footerText"
                Layout.leftMargin: 12
                Layout.fillWidth: true
                elide: Text.ElideRight
                color: "#5f6368"
                text: manager.errorString !== "" && providerBox.count === 0 ? qsTr("No provider")
                    : contents.errorString !== "" ? qsTr("Could not load the items")
                    : (contents.loading || !manager.ready) && grid.count === 0 ? qsTr("Loading\u2026")
                    : contents.totalItems === 1 ? qsTr("Showing the only item")
                    : contents.totalItems >= 0 ? qsTr("Showing %1 of %2 items").arg(grid.count).arg(contents.totalItems)
                    : grid.count === 1 ? qsTr("1 item") : qsTr("%1 items").arg(grid.count)
            }
            BusyIndicator {
                Layout.preferredHeight: 22
                Layout.preferredWidth: 22
                running: contents.loading && grid.count > 0
                visible: running
            }
            Label {
                Layout.rightMargin: 12
                color: "#80868b"
                visible: window.width > 900
                text: qsTr("Arrows to move, Enter to open, Esc to go back, Ctrl+R to reload")
            }
        }
    }

    SplitView {
        anchors.fill: parent

        CategoryPane {
            id: categoryPane
            SplitView.preferredWidth: 240
            SplitView.minimumWidth: 160
            model: categories
            waiting: !manager.ready
            unavailable: manager.ready && providerBox.count === 0
        }

        StackView {
            id: stack
            objectName: "stack"
            SplitView.fillWidth: true
            initialItem: gridPage
            onDepthChanged: if (depth === 1) grid.forceActiveFocus()
        }
    }

    Component {
        id: detailComponent
        DetailPage {
            downloads: window.downloads
            installer: storeInstaller
            account: userAccount
            onSignInRequested: signInDialog.open()
            onBack: stack.pop()
            onDownloadRequested: (file, itemName) => window.download(file, itemName, false)
            onShowDownloads: downloadsPanel.open()
            StackView.onActivated: forceActiveFocus()
        }
    }

    Component {
        id: installedComponent
        InstalledPage {
            model: installedModel
            installer: storeInstaller
            onBack: stack.pop()
            StackView.onActivated: forceActiveFocus()
        }
    }

    Page {
        id: gridPage
        background: Rectangle { color: "#fafbfc" }

        // What a search covers, and the switch between all categories and the chosen one.
        header: Pane {
            visible: contents.search !== ""
            height: visible ? implicitHeight : 0
            padding: 8
            leftPadding: 20
            background: Rectangle { color: "#eef3fd" }
            RowLayout {
                width: parent.width
                spacing: 12
                Label {
                    objectName: "searchScope"
                    Layout.fillWidth: true
                    elide: Text.ElideRight
                    text: window.searchScopeText
                }
                Button {
                    objectName: "searchScopeButton"
                    visible: categoryPane.selectedIds.length > 0
                    flat: true
                    text: window.searchInCategory ? qsTr("Search all categories")
                                                  : qsTr("Only in %1").arg(window.categoryName)
                    onClicked: window.searchInCategory = !window.searchInCategory
                }
            }
        }

        GridView {
            id: grid
            objectName: "grid"
            anchors.fill: parent
            anchors.margins: 12
            model: contents
            focus: true
            clip: true
            keyNavigationEnabled: true
            activeFocusOnTab: true
            Accessible.role: Accessible.List
            Accessible.name: qsTr("Items")
            readonly property int columns: Math.max(1, Math.floor(width / 220))
            cellWidth: Math.floor(width / columns)
            cellHeight: cellWidth * 0.62 + 100
            ScrollBar.vertical: ScrollBar {}
            Component.onCompleted: forceActiveFocus()
            Keys.onReturnPressed: window.openItem(currentIndex)
            Keys.onEnterPressed: window.openItem(currentIndex)
            delegate: Item {
                id: cell
                required property int index
                required property var model
                width: grid.cellWidth
                height: grid.cellHeight
                // The grid hands the keyboard to its current cell.
                Accessible.role: Accessible.ListItem
                Accessible.name: cell.model.name
                ItemCard {
                    anchors.fill: parent
                    anchors.margins: 8
                    index: cell.index
                    name: cell.model.name
                    summary: cell.model.summary
                    rating: cell.model.rating
                    downloads: cell.model.downloads
                    previewUrl: cell.model.previewUrl
                    content: cell.model.content
                    installState: storeInstaller.revision, storeInstaller.state(cell.model.id)
                    installProgress: storeInstaller.revision, storeInstaller.progress(cell.model.id)
                    highlighted: cell.GridView.isCurrentItem
                    viewFocused: grid.activeFocus
                    onActivated: { grid.currentIndex = cell.index; window.openItem(cell.index) }
                }
            }
            // A page that failed after others: a row of its own under the cards, which stay.
            footer: Item {
                width: grid.width
                height: pagingError.visible ? pagingError.implicitHeight + 24 : 0
                RowLayout {
                    id: pagingError
                    objectName: "pagingError"
                    visible: contents.errorString !== "" && grid.count > 0
                    anchors.centerIn: parent
                    width: Math.min(parent.width - 24, 720)
                    spacing: 12
                    Label {
                        Layout.fillWidth: true
                        wrapMode: Text.Wrap
                        color: "#b3261e"
                        text: qsTr("Could not load more items. %1").arg(contents.errorString)
                    }
                    Button {
                        objectName: "pagingRetry"
                        text: qsTr("Try again")
                        onClicked: contents.retry()
                    }
                }
            }
        }

        StatusPane {
            id: gridStatus
            objectName: "gridStatus"
            anchors.fill: parent
            count: grid.count
            loading: contents.loading || !manager.ready
            errorString: manager.errorString !== "" && providerBox.count === 0 ? manager.errorString
                                                                                    : contents.errorString
            errorTitle: manager.errorString !== "" && providerBox.count === 0 ? qsTr("The store could not start")
                                                                                   : qsTr("The items could not be loaded")
            errorDetails: manager.errorString !== "" && providerBox.count === 0
                          ? manager.failedFiles.map(url => url.toString()).join("\n")
                          : contents.errorUrl.toString()
            emptyText: providerBox.count === 0 ? qsTr("No provider: start the store with --provider-file URL")
                : contents.search !== "" ? (contents.categoryIds.length > 0
                                            ? qsTr("No items in %1 match \u201c%2\u201d").arg(window.categoryName).arg(contents.search)
                                            : qsTr("No items match \u201c%1\u201d").arg(contents.search))
                : qsTr("No items in this category")
            onRetry: window.retryFailed()
        }
    }

    DownloadsPanel {
        id: downloadsPanel
        objectName: "downloadsPanel"
        downloads: window.downloads
        height: window.contentItem.height
        y: window.header.height
        width: Math.min(460, window.width * 0.8)
        // The keyboard goes back to the page it came from.
        onClosed: stack.depth === 1 ? grid.forceActiveFocus() : stack.currentItem.forceActiveFocus()
    }

    SignInDialog {
        id: signInDialog
        objectName: "signInDialog"
        account: userAccount
        providerName: providerBox.currentText
        anchors.centerIn: parent
        width: Math.min(420, window.width - 40)
        onClosed: stack.depth === 1 ? grid.forceActiveFocus() : stack.currentItem.forceActiveFocus()
    }

    Dialog {
        id: existsDialog
        objectName: "existsDialog"
        property var file
        property string itemName
        property url existing
        function ask(file, itemName, existing) {
            existsDialog.file = file
            existsDialog.itemName = itemName
            existsDialog.existing = existing
            open()
        }
        anchors.centerIn: parent
        width: Math.min(460, window.width - 40)
        modal: true
        title: qsTr("%1 is already downloaded").arg(file ? file.name : "")
        Label {
            width: parent.width
            wrapMode: Text.Wrap
            text: qsTr("A file of this name is in %1. Replace it with the download, or keep the one you have?")
                  .arg(decodeURIComponent(LocalFiles.folderOf(existsDialog.existing).toString().replace("file://", "")))
        }
        footer: DialogButtonBox {
            Button {
                text: qsTr("Show in folder")
                DialogButtonBox.buttonRole: DialogButtonBox.ActionRole
                onClicked: { Qt.openUrlExternally(LocalFiles.folderOf(existsDialog.existing)); existsDialog.close() }
            }
            Button {
                objectName: "replaceButton"
                text: qsTr("Replace")
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
            Button {
                text: qsTr("Keep")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
        }
        onAccepted: window.download(file, itemName, true)
        onClosed: if (stack.currentItem) stack.currentItem.forceActiveFocus()
    }

    // Screenshot mode for the Updates page: once the check found the updates.
    Timer {
        running: window.showUpdates && stack.depth === 1 && manager.ready && !installedModel.checking
        interval: 300
        onTriggered: window.openInstalled(true)
    }

    // Screenshot mode for the Downloads panel: one file of the open item downloading.
    Timer {
        running: window.showDownloads && stack.depth > 1 && !downloadsPanel.opened
        interval: 300
        onTriggered: {
            const page = stack.currentItem
            if (page && page.files.length > 0) {
                for (let i = 0; i < page.files.length && i < 3; ++i)
                    window.download(Object.assign({ contentId: page.contentId }, page.files[i]), page.title, true)
                downloadsPanel.open()
            }
        }
    }
}
