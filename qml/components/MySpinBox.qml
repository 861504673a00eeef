import QtQuick 2.15
import QtQuick.Controls 2.15
import an.qt.MainCtrl 1.0
import "."
import "../js/NumberRules.js" as Rules

// Spin box with "-" and "+" buttons; at most 5 typed characters; reports valueModified on every
// edit.
// valueEdited comes once per edited value: per button press, or for typing when it ends
// (Enter or the focus leaving). Values show without a thousands separator.
// With decimals > 0 the box holds real numbers: value, from and to count in steps of
// 10^-decimals (realValue is the number shown), a button or arrow key moves by 1, and "." (or
// ",") is the decimal point whatever the locale. A whole-number box takes a typed point and rounds.
// A key the box cannot take is refused where the operator sees it: the box shakes, its frame
// turns red and it shows again the value it had before the typing; characters typed after it are
// refused as well until a deletion, Enter or the focus leaving.
SpinBox {
    id: control
    property int decimals: 0
    readonly property int factor: Math.pow(10, decimals)
    readonly property real realValue: value / factor
    function setRealValue(v) { value = Math.round(v * factor) }
    property color mColor: Style.blue
    property color bckColor: Style.white
    property color pressTextColor: Style.white
    property color normalTextColor: Style.textDark
    property color borderColor: Style.border
    property real mHeight: Style.s(35)
    editable: true
    // Room for the decimals.
    implicitWidth: Style.s(decimals > 0 ? 150 : 130)
    implicitHeight: mHeight
    leftPadding: mHeight
    rightPadding: mHeight
    signal valueEdited()
    stepSize: factor
    textFromValue: function(value) { return decimals > 0 ? String(Number((value / factor).toFixed(decimals))) : String(value) }
    valueFromText: function(text) { var v = control.parsed(text); return isNaN(v) ? control.value : v }
    // Typed text as a value in steps, NaN when it holds no number.
    function parsed(text) { return Rules.typedSteps(text, decimals) }
    onValueModified: if (!input.typing) { input.outside = false; valueEdited() }
    // The typing in hand had a refused key.
    readonly property bool refused: input.refused || input.outside
    readonly property int lowest: Math.min(from, to)
    readonly property int highest: Math.max(from, to)
    transform: Translate { id: shift }
    SequentialAnimation {
        id: shake
        NumberAnimation { target: shift; property: "x"; to: -Style.s(4); duration: 40 }
        NumberAnimation { target: shift; property: "x"; to: Style.s(4); duration: 60 }
        NumberAnimation { target: shift; property: "x"; to: -Style.s(2); duration: 50 }
        NumberAnimation { target: shift; property: "x"; to: 0; duration: 40 }
    }
    readonly property real shownLow: Math.min(from, to) / factor
    readonly property real shownHigh: Math.max(from, to) / factor
    validator: RegularExpressionValidator {
        regularExpression: new RegExp(Rules.typedPattern(control.shownLow, control.shownHigh, control.decimals))
    }

    contentItem: TextInput {
        id: input
        property bool typing: false
        property bool refused: false
        // The number typed was outside the box's range when the typing ended: refused, and
        // shown so until the next key or the focus leaving.
        property bool outside: false
        // Set while the box tells valueModified: a message the page opens then takes the focus,
        // and the typing ends only once the page has done with the value (it may put another).
        property bool telling: false
        property bool finishWanted: false
        function tellModified() {
            telling = true;
            control.valueModified();
            telling = false;
            if (finishWanted) {
                finishWanted = false;
                finishTyping();
            }
        }
        // The value before the typing, put back when a key is refused.
        property int typedFrom: 0
        z: 2
        text: control.displayText
        maximumLength: Rules.typedLength(control.shownLow, control.shownHigh, control.decimals)
        font.family: Style.fontFamily
        font.pixelSize: Style.fontNormal
        color: control.enabled ? control.normalTextColor : Style.textLight
        horizontalAlignment: Qt.AlignHCenter
        verticalAlignment: Qt.AlignVCenter
        validator: control.validator
        selectByMouse: true
        function startTyping() {
            if (!typing) {
                typedFrom = control.value;
                typing = true;
                outside = false;
            }
        }
        onTextEdited: typed()
        function typed() {
            startTyping();
            // A deletion after a refusal goes on from the kept value.
            refused = false;
            var steps = control.parsed(text);
            // A number outside the range is not taken (never set to the nearest end): "0" may
            // still become "0.5", and is refused if the typing ends at it.
            if (!isNaN(steps) && steps >= control.lowest && steps <= control.highest && steps !== control.value) {
                control.value = steps;
                tellModified();
            }
        }
        function refuse() {
            startTyping();
            refused = true;
            shake.restart();
            if (control.value !== typedFrom) {
                control.value = typedFrom;
                tellModified();
            }
            text = Qt.binding(function() { return control.displayText });
        }
        function finishTyping() {
            if (!typing)
                return;
            if (telling) {
                finishWanted = true;
                return;
            }
            var steps = Rules.typedSteps(text, control.decimals);
            if (!refused && !isNaN(steps) && (steps < control.lowest || steps > control.highest)) {
                outside = true;
                refuse();
                // A message the page opened for the value put back has ended the typing.
                if (!typing)
                    return;
            }
            typing = false;
            // The box shows the value taken ("155.4" typed shows 155).
            text = Qt.binding(function() { return control.displayText });
            if (refused) {
                refused = false;
                return;
            }
            control.valueEdited();
        }
        // A character key is refused, or a comma typed as the point, before the text takes it.
        Keys.onPressed: {
            var key = event.text;
            if (!Rules.isCharacterKey(key, event.modifiers))
                return;
            // After a refusal the box shows the kept value and takes no character until a
            // deletion, Enter or the focus leaving: the keys after it would make another number.
            if (refused) {
                event.accepted = true;
                refuse();
                return;
            }
            var start = selectedText.length > 0 ? selectionStart : cursorPosition;
            var end = selectedText.length > 0 ? selectionEnd : cursorPosition;
            var after = Rules.typedText(text, start, end, key, control.shownLow, control.shownHigh, control.decimals, maximumLength);
            if (after === null) {
                event.accepted = true;
                refuse();
            } else if (key === ",") {
                event.accepted = true;
                remove(start, end);
                insert(start, ".");
                typed();
            }
        }
        onActiveFocusChanged: if (!activeFocus) { finishTyping(); outside = false }
        onEditingFinished: finishTyping()
        Keys.onReturnPressed: { MainCtrl.showScreenKeyboard(false); finishTyping() }
        Keys.onEnterPressed: { MainCtrl.showScreenKeyboard(false); finishTyping() }
        TapHandler {
            onTapped: {
                input.forceActiveFocus();
                MainCtrl.showScreenKeyboard(true);
            }
        }
    }
    down.indicator: Rectangle {
        x: 0
        height: control.height
        width: control.mHeight
        color: control.down.pressed ? control.mColor : control.bckColor
        border.color: control.borderColor
        radius: 4
        Text {
            anchors.centerIn: parent
            text: "-"
            font.family: Style.fontFamily
            font.pixelSize: Style.fontLarge
            color: control.down.pressed ? control.pressTextColor : control.normalTextColor
        }
    }
    up.indicator: Rectangle {
        x: control.width - width
        height: control.height
        width: control.mHeight
        color: control.up.pressed ? control.mColor : control.bckColor
        border.color: control.borderColor
        radius: 4
        Text {
            anchors.centerIn: parent
            text: "+"
            font.family: Style.fontFamily
            font.pixelSize: Style.fontLarge
            color: control.up.pressed ? control.pressTextColor : control.normalTextColor
        }
    }
    background: Rectangle {
        color: control.enabled ? control.bckColor : Style.disabledFill
        border.color: control.refused ? Style.refusedFrame : control.borderColor
        border.width: control.refused ? Style.s(2) : 1
        radius: 4
    }
}
