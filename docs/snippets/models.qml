// The smallest store window: a search field over a grid of names. Loaded by the QML tests.
//! [window]
import QtQuick
import QtQuick.Controls
import Calvix

ApplicationWindow {
    width: 640
    height: 480
    visible: true
    header: TextField { id: searchField; placeholderText: qsTr("Search") }
    ProviderManager { id: manager; providerFiles: ["http://127.0.0.1:8080/ocs/providers.xml"] }
    ContentModel { id: contents; search: searchField.text }
    Connections {
        target: manager.providers
        function onRowsInserted() { contents.provider = manager.providerAt(0) }
    }
    GridView {
        anchors.fill: parent
        model: contents // fetchMore() as it scrolls
        delegate: Label { required property string name; text: name }
    }
}
//! [window]
