.pragma library
// The names the export choosers propose: the picture's name, the resolution of a TIFF filter
// and, while that name is taken, a number; so Save at once never replaces a file.

function resolutionTag(filter) {
    var match = /(\d+dpi)/.exec(String(filter));
    return match ? "-" + match[1] : "";
}
function suffixOf(filter) {
    var match = /\*\.([A-Za-z0-9]+)/.exec(String(filter));
    return match ? match[1] : "";
}
// stateOf(path): 0 when path is free (MainCtrl.exportTargetState).
function freeName(stateOf, folder, base, filter) {
    var stem = String(base) + resolutionTag(filter);
    var suffix = suffixOf(filter);
    var ending = suffix === "" ? "" : "." + suffix;
    var dir = folder === "/" ? "" : folder;
    for (var n = 1; n < 1000; ++n) {
        var name = stem + (n > 1 ? "-" + n : "") + ending;
        if (stateOf(dir + "/" + name) === 0)
            return name;
    }
    return stem + ending;
}
