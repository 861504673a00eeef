.pragma library
// Checks of typed numbers and the ranges the settings pages keep.

var intMin = -2147483648;
var intMax = 2147483647;

// A typed whole number: trimmed, an optional minus and digits only. Returns
// {ok, value, error}; error is "Input error!" for another text and "Out of range!" for a number
// outside [low, high] (by default the range of an int, so a long number never wraps).
function parseWhole(text, low, high) {
    var trimmed = String(text).trim();
    if (!/^-?[0-9]+$/.test(trimmed))
        return { ok: false, value: 0, error: "Input error!" };
    var value = Number(trimmed);
    var min = low === undefined ? intMin : low;
    var max = high === undefined ? intMax : high;
    if (value < min || value > max || value < intMin || value > intMax)
        return { ok: false, value: 0, error: "Out of range!" };
    return { ok: true, value: value, error: "" };
}

// The image clean-up age shown and stored: a stored value outside 7..60 days (a 0 would remove
// every image at the next clean-up) becomes the shown default 7.
function imageCleanDays(stored) {
    return stored >= 7 && stored <= 60 ? stored : 7
}

// The light shut-down time shown: a stored 0 becomes 1, a value above the configuration's
// maximum that maximum.
function lightShutdownMinutes(stored, maximum) {
    if (stored < 1)
        return 1;
    return stored > maximum ? maximum : stored;
}

// The autofocus offset box steps down from -200 to 0.
function afOffsetValue(value) { return value === -201 ? 0 : value }

// "mm:ss:zzz" of a time in milliseconds.
function clockText(ms) {
    var total = Math.max(0, Math.floor(ms));
    var minutes = Math.floor(total / 60000);
    var seconds = Math.floor((total % 60000) / 1000);
    var millis = total % 1000;
    function pad(v, n) { var t = String(v); while (t.length < n) t = "0" + t; return t }
    return pad(minutes, 2) + ":" + pad(seconds, 2) + ":" + pad(millis, 3);
}

// A number typed into a spin box, in the box's steps of 10^-decimals; NaN while the text holds
// no number ("", "-", "."). A whole-number box rounds a typed fraction ("155.9" is 156): a point
// it lost would multiply the value by ten at the next digit. A comma is a decimal point too.
function typedSteps(text, decimals) {
    var t = String(text).trim().replace(",", ".");
    if (!/^-?[0-9]*\.?[0-9]*$/.test(t) || !/[0-9]/.test(t))
        return NaN;
    return Math.round(Number(t) * Math.pow(10, decimals));
}

// What a spin box from low to high (in shown units) lets be typed: a minus where the range has
// negatives, as many whole digits as its widest end after leading zeros (a box may show "005"),
// and a point with up to decimals digits (a whole-number box takes three, which it rounds).
function typedPattern(low, high, decimals) {
    var widest = Math.max(Math.abs(Math.trunc(low)), Math.abs(Math.trunc(high)));
    var fraction = decimals > 0 ? decimals : 3;
    return "^" + (low < 0 ? "-?" : "") + "0*[0-9]{0," + String(widest).length + "}(\\.[0-9]{0," + fraction + "})?$";
}

// The longest text a box takes: typedPattern's with one leading zero.
function typedLength(low, high, decimals) {
    var widest = Math.max(Math.abs(Math.trunc(low)), Math.abs(Math.trunc(high)));
    return (low < 0 ? 1 : 0) + 1 + String(widest).length + 1 + (decimals > 0 ? decimals : 3);
}

// The text of a spin box once the character key is typed over its selection start..end (the
// cursor when nothing is selected), or null when the box refuses it: a letter, a minus the range
// has no room for, a second point, a digit too many. A comma is taken as the decimal point.
function typedText(before, start, end, key, low, high, decimals, maxLength) {
    var text = String(before);
    var typed = key === "," ? "." : String(key);
    var after = text.slice(0, Math.min(start, end)) + typed + text.slice(Math.max(start, end));
    if (maxLength !== undefined && after.length > maxLength)
        return null;
    return new RegExp(typedPattern(low, high, decimals)).test(after) ? after : null;
}

// A key that types a character (not Enter, Backspace, Delete, Escape or a shortcut).
function isCharacterKey(text, modifiers) {
    var t = String(text);
    if (t.length !== 1 || (modifiers & (Qt.ControlModifier | Qt.AltModifier)))
        return false;
    var code = t.charCodeAt(0);
    return code >= 32 && code !== 127;
}
