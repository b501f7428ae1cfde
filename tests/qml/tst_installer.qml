import QtQuick
import QtTest
import Calvix

// Installer and InstalledModel: an item installed by id shows as installed and in the model, is
// removed again; a refused archive leaves nothing and says why, in words.
TestCase {
    name: "Installer"
    when: windowShown

    ProviderManager {
        id: manager
        providerFiles: [providerFile]
    }
    InstalledModel {
        id: installed
        providers: manager.providers
    }
    Installer {
        id: installer
        model: installed
    }
    SignalSpy {
        id: finished
        target: installer
        signalName: "finished"
    }
    SignalSpy {
        id: changes
        target: installer
        signalName: "stateChanged"
    }

    function initTestCase() {
        tryVerify(() => manager.ready && manager.providers.rowCount() === 1, 5000)
        installer.provider = manager.providerAt(0)
    }

    function test_install_data() {
        return [
            { tag: "sound archive", id: "98", installs: true, error: "" },
            { tag: "archive climbing out of its folder", id: "99", installs: false,
              error: "Could not install Item 99. The archive was refused: " },
        ]
    }

    function test_install(data) {
        finished.clear()
        changes.clear()
        compare(installer.state(data.id), Installer.Install)
        verify(installer.install(data.id, 1))
        compare(installer.state(data.id), Installer.Installing)
        verify(!installer.install(data.id, 1), "a second install of the same item while one runs")
        finished.wait(10000)
        compare(finished.signalArguments[0][0], data.id)
        verify(changes.count >= 2)
        if (data.installs) {
            compare(finished.signalArguments[0][1], "")
            compare(installer.state(data.id), Installer.Installed)
            compare(installed.count, 1)
            compare(installed.data(installed.index(0, 0), InstalledModel.IdRole), data.id)
            compare(installed.data(installed.index(0, 0), InstalledModel.VersionRole), "2." + data.id)
            verify(installer.folder(data.id).toString() !== "")
            verify(installer.uninstall(data.id))
            compare(installed.count, 0)
        } else {
            verify(installer.errorString(data.id).startsWith(data.error), installer.errorString(data.id))
            verify(installer.errorString(data.id).length > data.error.length)
            compare(finished.signalArguments[0][1], installer.errorString(data.id))
            compare(installed.count, 0)
        }
        compare(installer.state(data.id), Installer.Install)
        compare(installer.running, 0)
    }
}
