import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Calvix

// One item: pictures, description, downloads with progress and checksum, and the comment thread.
Page {
    id: page
    property var content
    property var provider
    // The window's downloads, to show the state of this item's files.
    property var downloads: []
    property Account account
    property Installer installer
    signal signInRequested()
    // The comment answered by the one being written; empty for a new thread.
    property string replyTo: ""
    property string replyToSubject: ""
    readonly property var files: details.files
    title: details.name
    signal back()
    // file: a map of ContentDetails.files with the item's contentId added
    signal downloadRequested(var file, string itemName)
    readonly property string contentId: details.id
    signal showDownloads()
    focus: true
    Accessible.name: details.name

    // The window's newest download of link, or null.
    function downloadOf(link) {
        for (let i = downloads.length - 1; i >= 0; --i) {
            if (downloads[i].url.toString() === link.toString())
                return downloads[i]
        }
        return null
    }

    ContentDetails { id: details; content: page.content }
    CommentModel {
        id: comments
        provider: page.provider
        contentId: details.id
    }
    Connections {
        target: page.account
        // The thread shows the new comment at once.
        function onCommented(contentId) {
            if (contentId === details.id) {
                commentText.text = ""
                commentSubject.text = ""
                page.replyTo = ""
                comments.reload()
            }
        }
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
                objectName: "backButton"
                text: "\u2190 " + qsTr("Back")
                onClicked: page.back()
                Accessible.name: qsTr("Back to the list")
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Back (Esc)")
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
                    // The user's own rating: stars to click once signed in.
                    RowLayout {
                        Layout.fillWidth: true
                        spacing: 10
                        visible: page.account !== null
                        Label { text: qsTr("Your rating"); color: "#5f6368" }
                        RatingStars {
                            id: ownRating
                            objectName: "ownRating"
                            interactive: page.account && page.account.signedIn
                            visible: interactive
                            size: 18
                            rating: page.account ? Math.max(0, page.account.ratingOf(details.id)) : 0
                            Connections {
                                target: page.account
                                function onVoted(contentId, value) { if (contentId === details.id) ownRating.rating = value }
                            }
                            onRated: value => page.account.vote(details.id, value)
                        }
                        Label {
                            objectName: "ownRatingText"
                            visible: ownRating.interactive
                            color: "#5f6368"
                            text: ownRating.rating > 0 ? qsTr("%1 of 5, thank you").arg(ownRating.rating / 20) : qsTr("not rated yet")
                        }
                        Button {
                            visible: page.account && !page.account.signedIn
                            flat: true
                            palette.buttonText: "#1a73e8"
                            text: qsTr("Sign in to rate and comment")
                            onClicked: page.signInRequested()
                        }
                        Item { Layout.fillWidth: true }
                    }
                }
            }

            InstallControls {
                objectName: "installControls"
                Layout.fillWidth: true
                visible: page.installer !== null && details.files.length > 0
                installer: page.installer
                contentId: details.id
                itemName: details.name
                content: page.content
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
                objectName: "description"
                text: details.richDescription !== "" ? details.richDescription : qsTr("No description.")
                textFormat: Text.RichText
                wrapMode: Text.Wrap
                lineHeight: 1.2
                // Only web links, and in the browser; the address shows before the click.
                onLinkActivated: link => { if (details.isWebLink(link)) Qt.openUrlExternally(link) }
                ToolTip.visible: hoveredLink !== ""
                ToolTip.text: details.isWebLink(hoveredLink) ? hoveredLink : qsTr("This link does not open: %1").arg(hoveredLink)
                HoverHandler { cursorShape: parent.hoveredLink !== "" ? Qt.PointingHandCursor : Qt.ArrowCursor }
            }
            Button {
                objectName: "showPictures"
                visible: details.blockedImages > 0
                flat: true
                text: qsTr("Show pictures from other sites")
                onClicked: details.remoteImages = true
                Accessible.description: qsTr("The description names pictures on other sites, which learn that you opened it.")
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
                    required property int index
                    readonly property var download: page.downloadOf(modelData.link)
                    readonly property bool running: download !== null && download.state === FileDownload.Running
                    Layout.fillWidth: true
                    background: Rectangle { color: "white"; radius: 8; border.color: "#e1e4e8" }
                    RowLayout {
                        anchors.fill: parent
                        spacing: 16
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Label {
                                Layout.fillWidth: true
                                text: fileRow.modelData.name !== "" ? fileRow.modelData.name : qsTr("File %1").arg(fileRow.modelData.number)
                                font.bold: true
                                elide: Text.ElideMiddle
                            }
                            Label {
                                Layout.fillWidth: true
                                color: "#5f6368"
                                wrapMode: Text.Wrap
                                text: [fileRow.modelData.size > 0 ? page.sizeText(fileRow.modelData.size) : "",
                                       fileRow.modelData.version !== "" ? qsTr("version %1").arg(fileRow.modelData.version) : "",
                                       fileRow.modelData.packageType,
                                       fileRow.modelData.packageArch,
                                       fileRow.modelData.distribution,
                                       fileRow.modelData.md5 !== "" ? qsTr("MD5 checked on download") : ""]
                                      .filter(part => part !== "").join("  \u00b7  ")
                            }
                            Flow {
                                Layout.fillWidth: true
                                spacing: 6
                                visible: fileRow.modelData.tags.length > 0
                                Repeater {
                                    model: fileRow.modelData.tags
                                    delegate: Label {
                                        required property string modelData
                                        text: modelData
                                        font.pixelSize: 11
                                        color: "#3c4043"
                                        leftPadding: 6; rightPadding: 6; topPadding: 2; bottomPadding: 2
                                        background: Rectangle { color: "#eceff3"; radius: 4 }
                                    }
                                }
                            }
                            ProgressBar {
                                Layout.fillWidth: true
                                visible: fileRow.running
                                value: fileRow.running ? fileRow.download.progress : 0
                                indeterminate: fileRow.running && fileRow.download.bytesTotal < 0
                            }
                            Label {
                                Layout.fillWidth: true
                                visible: fileRow.download !== null && fileRow.download.state !== FileDownload.Idle
                                wrapMode: Text.Wrap
                                color: fileRow.download && fileRow.download.state === FileDownload.Failed ? "#b3261e" : "#188038"
                                text: !fileRow.download ? ""
                                    : fileRow.download.state === FileDownload.Running ? qsTr("Downloading\u2026 (see Downloads)")
                                    : fileRow.download.state === FileDownload.Failed ? fileRow.download.errorString
                                    : fileRow.download.checksum === FileDownload.Matched ? qsTr("Saved and verified (see Downloads)") : qsTr("Saved (see Downloads)")
                            }
                        }
                        Button {
                            objectName: "downloadButton"
                            text: fileRow.running ? qsTr("Downloads") : qsTr("Download")
                            highlighted: !fileRow.running
                            enabled: fileRow.modelData.link.toString() !== ""
                            Accessible.name: fileRow.running ? qsTr("Show the download of %1").arg(fileRow.modelData.name)
                                                             : qsTr("Download %1").arg(fileRow.modelData.name)
                            onClicked: fileRow.running ? page.showDownloads() : page.downloadRequested(Object.assign({ contentId: details.id }, fileRow.modelData), details.name)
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
                    required property string id
                    required property string subject
                    required property string text
                    required property string user
                    required property var date
                    required property int depth
                    Layout.fillWidth: true
                    Layout.leftMargin: Math.min(depth, 6) * 28
                    background: Rectangle { color: "white"; radius: 8; border.color: "#e1e4e8" }
                    ColumnLayout {
                        width: parent.width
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
                        Button {
                            visible: page.account && page.account.signedIn
                            flat: true
                            text: qsTr("Reply")
                            Accessible.name: qsTr("Reply to %1").arg(commentItem.subject)
                            onClicked: {
                                page.replyTo = commentItem.id
                                page.replyToSubject = commentItem.subject
                                commentSubject.text = commentItem.subject.startsWith("Re: ") ? commentItem.subject : "Re: " + commentItem.subject
                                commentText.forceActiveFocus()
                            }
                        }
                    }
                }
            }
            // Writing a comment, or a reply to the one chosen.
            Frame {
                Layout.fillWidth: true
                visible: page.account && page.account.signedIn
                background: Rectangle { color: "white"; radius: 8; border.color: "#e1e4e8" }
                ColumnLayout {
                    width: parent.width
                    spacing: 6
                    RowLayout {
                        Layout.fillWidth: true
                        Label {
                            Layout.fillWidth: true
                            font.bold: true
                            elide: Text.ElideRight
                            text: page.replyTo !== "" ? qsTr("Reply to “%1”").arg(page.replyToSubject) : qsTr("Write a comment")
                        }
                        Button {
                            visible: page.replyTo !== ""
                            flat: true
                            text: qsTr("New comment instead")
                            onClicked: { page.replyTo = ""; commentSubject.text = "" }
                        }
                    }
                    TextField {
                        id: commentSubject
                        objectName: "commentSubject"
                        Layout.fillWidth: true
                        placeholderText: qsTr("Subject")
                        Accessible.name: qsTr("Subject")
                    }
                    TextArea {
                        id: commentText
                        objectName: "commentText"
                        Layout.fillWidth: true
                        Layout.minimumHeight: 80
                        placeholderText: qsTr("Your comment")
                        wrapMode: TextEdit.Wrap
                        Accessible.name: qsTr("Comment")
                        // Esc leaves the text, not the page with what was written.
                        Keys.onEscapePressed: flick.forceActiveFocus()
                        background: Rectangle { border.color: commentText.activeFocus ? "#1a73e8" : "#c4c7cc"; border.width: commentText.activeFocus ? 2 : 1; radius: 4 }
                    }
                    Label {
                        Layout.fillWidth: true
                        visible: page.account && page.account.errorString !== ""
                        wrapMode: Text.Wrap
                        color: "#b3261e"
                        text: page.account ? page.account.errorString : ""
                    }
                    Button {
                        objectName: "sendComment"
                        Layout.alignment: Qt.AlignRight
                        highlighted: true
                        enabled: commentText.text.trim() !== "" && !page.account.busy
                        text: page.account && page.account.busy ? qsTr("Sending…") : qsTr("Send")
                        onClicked: page.account.comment(details.id, page.replyTo,
                                                        commentSubject.text !== "" ? commentSubject.text : qsTr("Comment"),
                                                        commentText.text)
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
