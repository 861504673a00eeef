import QtQuick 2.15
import QtQuick.Controls 2.15
import an.qt.LocalFolders 1.0
import an.qt.MainCtrl 1.0
import an.qt.UserOpts 1.0
import "../components"
import "../js/ATDatabase.js" as ATJS
import "../js/Audit.js" as Audit
import "../js/Guard.js" as Guard
import "../js/Popups.js" as Popups
import "../js/Paths.js" as Paths
import "../js/Choosers.js" as Choosers
import "../js/FaultText.js" as FaultText

// Export of the audit rows under the page's filters to a PDF report: a summary of what will be
// exported, a file name, then the report. The export is recorded once the file is written; a
// failed one is recorded as failed, with its cause told.
Dialog {
    id: dialog
    objectName: "auditTrailExport"
    property string startTime: ""
    property string endTime: ""
    property string handler: ""
    property string infoStr: ""
    property int total: 0
    // The answer of the last export (for the caller): true, false, or undefined before one.
    property var lastResult: undefined

    // Why the rows cannot be exported (a damaged or unreadable store); empty when they can.
    property string storeError: ""

    // The summary for count rows under the dialog's filters.
    function summary(count) {
        var text = qsTr("  Find");
        if (startTime !== "")
            text += qsTr(" from ") + startTime + qsTr(" to") + (endTime === "" ? qsTr(" now,") : " " + endTime + ",");
        if (handler !== "")
            text += qsTr(" handler is ") + handler + qsTr(" ,");
        return text + qsTr(" total ") + count + qsTr(" pieces of data.");
    }
    function updateInfo(start, end, who) {
        startTime = start || "";
        endTime = end || "";
        handler = who || "";
        storeError = ATJS.damaged ? ATJS.damageText() : "";
        // The export's own row is written once the file is: it is not among the rows exported.
        try {
            total = storeError !== "" ? 0 : ATJS.dbCountByPage(startTime, endTime, handler, UserOpts.language);
        } catch (err) {
            total = 0;
            storeError = ATJS.readFailureText(err);
        }
        infoStr = storeError !== "" ? storeError : summary(total);
    }

    function tell(ok, text) {
        var message = Popups.message(dialog.Overlay.overlay, ok ? "qrc:/Image/success.png" : "qrc:/Image/error.png", qsTr("Tips"),
                                     text, false, ok ? undefined : 240);
        if (message)
            message.accepted.connect(function() { dialog.close() });
    }

    // The report file chosen (a URL or a path); a name without ".pdf" gets it. A file that is
    // there already is replaced only when the operator says so. Returns the export's result,
    // or undefined while the question is open (lastResult follows the answer).
    function fileChosen(fileUrl) {
        var path = Paths.urlToLocalPath(fileUrl);
        if (!/\.pdf$/i.test(path))
            path += ".pdf";
        var url = Paths.localPathToUrl(path);
        if (!Guard.has(Guard.currentUser(), "authAuditTrailExport")) {
            Guard.refuse("审计追踪导出", "audit trail export");
            lastResult = false;
            return false;
        }
        // A folder of that name is no report to replace: the export then fails and says why.
        if (!LocalFolders.exists(path) || LocalFolders.isFolder(path))
            return exportTo(url);
        lastResult = undefined;
        var question = Popups.message(dialog.Overlay.overlay, "qrc:/Image/warning.png", qsTr("Tips"),
                                      qsTr("The file already exists. Replace it?") + "\n" + path, true, 200);
        if (!question)
            return false;
        question.accepted.connect(function() { dialog.exportTo(url) });
        question.rejected.connect(function() { dialog.lastResult = false });
        return undefined;
    }
    // Reads the rows, writes the report and then records the export: the row says what was
    // done, never what was only tried.
    function exportTo(url) {
        var folder = url.substring(0, url.lastIndexOf("/"));
        var rows = null;
        var reason = storeError;
        if (reason === "") {
            try {
                rows = ATJS.dbReadInfo(startTime, endTime, handler, UserOpts.language);
            } catch (err) {
                reason = ATJS.readFailureText(err);
            }
        }
        var ok = false;
        if (rows !== null) {
            // The summary counts what the report holds.
            total = rows.length;
            infoStr = summary(total);
            ok = MainCtrl.exportAuditTrail(url, rows, infoStr);
            if (!ok)
                reason = MainCtrl.auditTrailExportError();
        }
        if (ok)
            Audit.write(ATJS.ModuleType.System, "审计追踪导出: " + folder, "Audit trail export: " + folder);
        else
            Audit.write(ATJS.ModuleType.System, "审计追踪导出失败: " + url, "Audit trail export failed: " + url);
        lastResult = ok;
        tell(ok, ok ? qsTr("Exoport success!") : qsTr("Export failed.") + "\n" + FaultText.inLanguage(reason));
        return ok;
    }

    function two(v) { return v < 10 ? "0" + v : String(v) }
    function today() {
        var d = new Date();
        return d.getFullYear() + "-" + two(d.getMonth() + 1) + "-" + two(d.getDate());
    }

    modal: true
    closePolicy: Popup.NoAutoClose
    width: Style.s(620)
    height: Style.s(260)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    padding: Style.s(20)
    header: null
    footer: null
    background: Rectangle { radius: Style.s(8); color: Style.white; border.color: Style.border }

    // The export folder (else the desktop) with today's date as the proposed name.
    function proposedFolder() {
        UserOpts.loadUserOptsByName(UserOpts.OPT_ExportPath);
        return UserOpts.exportPath !== "" ? UserOpts.exportPath : LocalFolders.desktop();
    }
    function makeChooser() {
        return Choosers.make(dialog.Overlay.overlay, { nameFilters: ["*.pdf"], selectedFilterIndex: 0,
                                                       folder: proposedFolder(), fileName: today() });
    }

    contentItem: Item {
        Text {
            id: title
            text: qsTr("Audit Trail Export")
            font.family: Style.fontFamily
            font.pixelSize: Style.fontTitle
            font.weight: Font.Medium
            color: Style.textDark
        }
        Text {
            objectName: "closeButton"
            anchors.right: parent.right
            anchors.verticalCenter: title.verticalCenter
            text: "✕"
            font.pixelSize: Style.fontTitle
            color: Style.textGrey
            MouseArea {
                anchors.fill: parent
                anchors.margins: -Style.s(8)
                onClicked: dialog.reject()
            }
        }
        Text {
            id: info
            objectName: "infoText"
            anchors.top: title.bottom
            anchors.topMargin: Style.s(24)
            width: parent.width
            text: dialog.infoStr
            wrapMode: Text.WordWrap
            font.family: Style.fontFamily
            font.pixelSize: Style.fontNormal
            color: dialog.storeError !== "" ? "#D9363E" : Style.textDark
        }
        Text {
            anchors.top: info.bottom
            anchors.topMargin: Style.s(12)
            width: parent.width
            text: qsTr("Tips: It is recommended to export a maximum of 4000 pieces of data, otherwise you will wait for a long time")
            wrapMode: Text.WordWrap
            font.family: Style.fontFamily
            font.pixelSize: Style.fontSmall
            color: Style.textGrey
        }
        NormalBlueButton {
            objectName: "exportButton"
            enabled: dialog.storeError === ""
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            text: qsTr("Export")
            onClicked: Choosers.open(dialog.makeChooser(), function(path) { dialog.fileChosen(path) })
        }
    }
}
