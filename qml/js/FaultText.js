.pragma library
// Why a folder took no file, as the native side words it for its log in both languages
// ("<Chinese>：<folder> / <English>: <folder>", one cause a line), told in the interface's
// language. Lines that are no such cause stay as they are.

var causes = [
    { zh: "文件夹只读，无法写入：", en: "The folder is read-only: " },
    { zh: "文件夹不存在且无法创建：", en: "The folder is missing and cannot be created: " },
    { zh: "磁盘已满，无法写入：", en: "The disk is full: " },
    { zh: "无法写入文件夹：", en: "Files cannot be written into the folder: " }
];

function told(cause, folder) {
    switch (cause) {
    case 0: return qsTranslate("FaultText", "The folder is read-only: %1").arg(folder);
    case 1: return qsTranslate("FaultText", "The folder is missing and cannot be created: %1").arg(folder);
    case 2: return qsTranslate("FaultText", "The disk is full: %1").arg(folder);
    default: return qsTranslate("FaultText", "Files cannot be written into the folder: %1").arg(folder);
    }
}

// The cause of one line and its folder, or null. The folder is the same in both halves, which
// tells where the halves meet even when the folder's name holds " / ".
function parse(line) {
    for (var i = 0; i < causes.length; ++i) {
        var zh = causes[i].zh, middle = " / " + causes[i].en;
        if (line.indexOf(zh) !== 0)
            continue;
        var rest = line.length - zh.length - middle.length;
        if (rest < 0 || rest % 2 !== 0)
            continue;
        var folder = line.substr(zh.length, rest / 2);
        if (line === zh + folder + middle + folder)
            return { cause: i, folder: folder };
    }
    return null;
}

function inLanguage(text) {
    var lines = String(text).split("\n");
    for (var i = 0; i < lines.length; ++i) {
        var found = parse(lines[i]);
        if (found !== null)
            lines[i] = told(found.cause, found.folder);
    }
    return lines.join("\n");
}
