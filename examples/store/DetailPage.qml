import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calvix

// One item: pictures, description, downloads with progress and checksum, and the comment thread.
Page {
    id: page
    property var content
    property var provider
    signal back()

    ContentDetails { id: details; content: page.content }
    CommentModel {
        id: comments
        provider: page.provider
        contentId: details.id
    }

    function sizeText(kilobytes) {
        return kilobytes >= 1024 ? qsTr("%1 MB").arg((kilobytes / 1024).toFixed(1)) : qsTr("%1 KB").arg(kilobytes)
    }

    Keys.onEscapePressed: page.back()
    Keys.onBackPressed: page.back()
    Keys.onPressed: event => { if (event.key === Qt.Key_Backspace) { page.back(); event.accepted = true } }

    background: Rectangle { color: "#fafbfc" }

    header: ToolBar {
        background: Rectangle { color: "white"; Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: "#e1e4e8" } }
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            ToolButton {
                text: "\u2190 " + qsTr("Back")
                onClicked: page.back()
                Accessible.name: qsTr("Back to the list")
            }
            Item { Layout.fillWidth: true }
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        clip: true
        focus: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        Keys.onUpPressed: flick.contentY = Math.max(0, flick.contentY - 60)
        Keys.onDownPressed: flick.contentY = Math.min(flick.contentHeight - flick.height, flick.contentY + 60)

        ColumnLayout {
            id: column
            x: 24
            y: 24
            width: Math.min(flick.width - 48, 960)
            spacing: 16

            RowLayout {
                Layout.fillWidth: true
                spacing: 16
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 4
                    Label {
                        Layout.fillWidth: true
                        text: details.name
                        font.pixelSize: 26
                        font.bold: true
                        wrapMode: Text.Wrap
                    }
                    Label {
                        Layout.fillWidth: true
                        color: "#5f6368"
                        wrapMode: Text.Wrap
                        text: [qsTr("by %1").arg(details.author),
                               details.version !== "" ? qsTr("version %1").arg(details.version) : "",
                               details.licenseName,
                               details.updated.getTime() ? qsTr("updated %1").arg(details.updated.toLocaleDateString(Qt.locale(), Locale.ShortFormat)) : ""]
                              .filter(part => part !== "").join("  \u00b7  ")
                    }
                    RowLayout {
                        spacing: 10
                        RatingStars { rating: details.rating; size: 18 }
                        Label { text: qsTr("%1%").arg(details.rating); color: "#5f6368" }
                        Label { text: qsTr("%1 downloads").arg(Number(details.downloads).toLocaleString(Qt.locale(), "f", 0)); color: "#5f6368" }
                    }
                }
            }

            // Screenshots
            ListView {
                id: shots
                Layout.fillWidth: true
                Layout.preferredHeight: details.previews.length > 0 ? 240 : 0
                visible: details.previews.length > 0
                orientation: ListView.Horizontal
                spacing: 12
                clip: true
                model: details.previews
                delegate: Rectangle {
                    required property url modelData
                    height: shots.height
                    width: height * 1.6
                    radius: 8
                    color: "#eceff3"
                    clip: true
                    Image {
                        id: shot
                        anchors.fill: parent
                        source: parent.modelData
                        asynchronous: true
                        fillMode: Image.PreserveAspectCrop
                        smooth: true
                        mipmap: true
                    }
                    Label {
                        anchors.centerIn: parent
                        visible: shot.status === Image.Error
                        text: qsTr("Picture not available")
                        color: "#80868b"
                    }
                }
            }

            Label {
                Layout.fillWidth: true
                visible: details.summary !== ""
                text: details.summary
                font.pixelSize: 16
                wrapMode: Text.Wrap
            }
            Label {
                Layout.fillWidth: true
                text: details.description !== "" ? details.description : qsTr("No description.")
                textFormat: Text.RichText
                wrapMode: Text.Wrap
                lineHeight: 1.2
                onLinkActivated: link => Qt.openUrlExternally(link)
            }

            Label { text: qsTr("Downloads"); font.pixelSize: 18; font.bold: true; Layout.topMargin: 8 }
            Label {
                visible: details.files.length === 0
                text: qsTr("This item has no files to download.")
                color: "#5f6368"
            }
            Repeater {
                model: details.files
                delegate: Frame {
                    id: fileRow
                    required property var modelData
                    Layout.fillWidth: true
                    background: Rectangle { color: "white"; radius: 8; border.color: "#e1e4e8" }
                    FileDownload {
                        id: download
                        provider: page.provider
                        contentId: details.id
                        number: fileRow.modelData.number
                        fileName: fileRow.modelData.name
                    }
                    RowLayout {
                        anchors.fill: parent
                        spacing: 16
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: fileRow.modelData.name
                                font.bold: true
                                elide: Text.ElideMiddle
                            }
                            Label {
                                Layout.fillWidth: true
                                color: "#5f6368"
                                elide: Text.ElideRight
                                text: [page.sizeText(fileRow.modelData.size),
                                       fileRow.modelData.version !== "" ? qsTr("version %1").arg(fileRow.modelData.version) : "",
                                       fileRow.modelData.packageType,
                                       fileRow.modelData.md5 !== "" ? qsTr("MD5 verified on download") : ""]
                                      .filter(part => part !== "").join("  \u00b7  ")
                            }
                            ProgressBar {
                                Layout.fillWidth: true
                                visible: download.state === FileDownload.Running
                                value: download.progress
                                indeterminate: download.bytesTotal < 0
                            }
                            Label {
                                Layout.fillWidth: true
                                visible: download.state === FileDownload.Finished || download.state === FileDownload.Failed
                                wrapMode: Text.Wrap
                                color: download.state === FileDownload.Failed ? "#b3261e" : "#188038"
                                text: download.state === FileDownload.Failed ? download.errorString
                                    : download.checksum === FileDownload.Matched
                                      ? qsTr("Saved and verified: %1").arg(decodeURIComponent(download.savedFile.toString().replace("file://", "")))
                                      : qsTr("Saved: %1").arg(decodeURIComponent(download.savedFile.toString().replace("file://", "")))
                            }
                        }
                        Button {
                            text: download.state === FileDownload.Running ? qsTr("Cancel") : qsTr("Download")
                            highlighted: download.state !== FileDownload.Running
                            enabled: fileRow.modelData.link.toString() !== ""
                            onClicked: download.state === FileDownload.Running ? download.abort() : download.start()
                        }
                    }
                }
            }

            Label {
                text: comments.totalItems > 0 ? qsTr("Comments (%1)").arg(comments.totalItems) : qsTr("Comments")
                font.pixelSize: 18
                font.bold: true
                Layout.topMargin: 8
            }
            StatusPane {
                Layout.fillWidth: true
                Layout.preferredHeight: visible ? 80 : 0
                count: comments.rowCount() + commentRepeater.count
                loading: comments.loading
                errorString: comments.errorString
                emptyText: qsTr("No comments yet.")
                onRetry: comments.reload()
            }
            Repeater {
                id: commentRepeater
                model: comments
                delegate: Frame {
                    id: commentItem
                    required property string subject
                    required property string text
                    required property string user
                    required property var date
                    required property int depth
                    Layout.fillWidth: true
                    Layout.leftMargin: Math.min(depth, 6) * 28
                    background: Rectangle { color: "white"; radius: 8; border.color: "#e1e4e8" }
                    ColumnLayout {
                        anchors.fill: parent
                        spacing: 4
                        RowLayout {
                            Layout.fillWidth: true
                            Label { text: subject; font.bold: true; elide: Text.ElideRight; Layout.fillWidth: true }
                            Label {
                                text: user + (date && date.getTime() ? "  \u00b7  " + date.toLocaleString(Qt.locale(), Locale.ShortFormat) : "")
                                color: "#5f6368"
                            }
                        }
                        Label { Layout.fillWidth: true; text: commentItem.text; wrapMode: Text.Wrap; textFormat: Text.PlainText }
                    }
                }
            }
            Button {
                visible: comments.canFetchMore(comments.index(-1, -1)) && !comments.loading
                text: qsTr("More comments")
                onClicked: comments.fetchMore(comments.index(-1, -1))
            }
        }
    }
}
