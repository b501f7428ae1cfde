import QtQuick
import QtTest
import Calvix

TestCase {
    id: testCase
    name: "CalvixModule"
    when: windowShown
    width: 400
    height: 400

    ProviderManager {
        id: manager
    }

    ContentModel {
        id: contents
        pageSize: 2
    }

    CategoryModel {
        id: categories
    }

    CommentModel {
        id: comments
    }

    ContentDetails {
        id: details
    }

    FileDownload {
        id: download
        folder: downloadFolder
    }

    ListView {
        id: list
        width: 200
        height: 400
        model: contents
        delegate: Text {
            required property string name
            required property int downloads
            required property url previewUrl
            text: name + " " + downloads
        }
    }

    function loadProvider() {
        if (manager.providers.rowCount() === 0) {
            manager.providerFiles = [providerFile]
            tryCompare(manager, "ready", true)
        }
        compare(manager.providers.rowCount(), 1)
        return manager.providerAt(0)
    }

    function test_1_manager() {
        manager.providerFiles = [missingFile]
        tryCompare(manager, "ready", true)
        verify(manager.errorString.length > 0)
        compare(manager.providers.rowCount(), 0)
        loadProvider()
        compare(manager.errorString, "")
        compare(manager.providers.data(manager.providers.index(0, 0)), "Loopback Store")
    }

    function test_2_contentPaging() {
        contents.provider = loadProvider()
        tryCompare(contents, "loading", false)
        // The view asks for more as it has room: all five rows end up in it.
        tryCompare(list, "count", 5)
        compare(contents.totalItems, 5)
        compare(contents.errorString, "")
        compare(list.itemAtIndex(0).text, "Item 1 10")
        verify(list.itemAtIndex(0).previewUrl.toString().endsWith("/1/2.png"))
    }

    function test_3_details() {
        contents.provider = loadProvider()
        tryCompare(contents, "loading", false)
        tryCompare(list, "count", 5)
        details.content = contents.data(contents.index(1, 0), ContentModel.ContentRole)
        verify(details.valid)
        compare(details.name, "Item 2")
        compare(details.previews.length, 2)
        compare(details.files.length, 2)
        compare(details.files[0].name, "pack-1.tar.gz")
        compare(details.files[0].size, 2048)
        compare(details.files[0].md5.length, 32)
        compare(details.files[1].md5, "")
        details.content = undefined
        verify(!details.valid)
    }

    function test_4_categoriesAndComments() {
        const provider = loadProvider()
        categories.provider = provider
        tryCompare(categories, "loading", false)
        compare(categories.rowCount(), 2)
        compare(categories.data(categories.index(1, 0), CategoryModel.DepthRole), 1)
        compare(categories.data(categories.index(1, 0), CategoryModel.XdgTypeRole), "wallpapers")
        comments.provider = provider
        comments.contentId = "1"
        tryCompare(comments, "loading", false)
        compare(comments.rowCount(), 4)
        compare(comments.data(comments.index(2, 0), CommentModel.DepthRole), 2)
    }

    function test_5_download() {
        const provider = loadProvider()
        contents.provider = provider
        tryCompare(contents, "loading", false)
        tryCompare(list, "count", 5)
        details.content = contents.data(contents.index(0, 0), ContentModel.ContentRole)
        const file = details.files[0]
        download.provider = provider
        download.contentId = details.id
        download.number = file.number
        download.fileName = file.name
        download.start()
        compare(download.running, true)
        tryCompare(download, "state", FileDownload.Finished)
        compare(download.checksum, FileDownload.Matched)
        compare(download.bytesReceived, fileSize)
        compare(download.progress, 1)
        verify(download.savedFile.toString().endsWith("/pack-1.tar.gz"))
        verify(download.savedPath.endsWith("/pack-1.tar.gz"))

        // The same name again is kept, with a reason, unless overwrite is set.
        download.start()
        tryCompare(download, "state", FileDownload.Failed)
        compare(download.failure, FileDownload.TargetExists)
        verify(download.errorString.indexOf("exists") >= 0, download.errorString)
        download.overwrite = true
        download.start()
        tryCompare(download, "state", FileDownload.Finished)

        // A file that does not match the server's sum fails and is not kept.
        download.number = 2
        download.fileName = "other.tar.gz"
        download.start()
        tryCompare(download, "state", FileDownload.Failed)
        compare(download.checksum, FileDownload.Mismatched)
        compare(download.failure, FileDownload.ChecksumMismatch)
        compare(download.savedPath, "")

        // Cancelling goes back to Idle at once.
        download.number = 1
        download.start()
        download.cancel()
        compare(download.state, FileDownload.Idle)
        compare(download.running, false)
    }
}
