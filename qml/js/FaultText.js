.pragma library
// Faults the native side words for its log in both languages ("<Chinese> / <English>", one
// fault a line, the same folder, file or value in both halves): told in the interface's
// language, and each half for the audit row of its own language. Lines that are no such fault
// stay as they are.

// %1 and %2 stand for what the halves share.
var causes = [
    { zh: "文件夹只读，无法写入：%1", en: QT_TRANSLATE_NOOP("FaultText", "The folder is read-only: %1") },
    { zh: "文件夹不存在且无法创建：%1", en: QT_TRANSLATE_NOOP("FaultText", "The folder is missing and cannot be created: %1") },
    { zh: "磁盘已满，无法写入：%1", en: QT_TRANSLATE_NOOP("FaultText", "The disk is full: %1") },
    { zh: "无法写入文件夹：%1", en: QT_TRANSLATE_NOOP("FaultText", "Files cannot be written into the folder: %1") },
    { zh: "实验数据库已损坏，未作改动：%1", en: QT_TRANSLATE_NOOP("FaultText", "The experiment store is damaged and left as it was: %1") },
    { zh: "实验数据库正被另一程序使用，请稍后再试：%1",
      en: QT_TRANSLATE_NOOP("FaultText", "The experiment store is busy (another program is using it); try again shortly: %1") },
    { zh: "实验数据库无法写入：%1", en: QT_TRANSLATE_NOOP("FaultText", "The experiment store cannot be written: %1") },
    { zh: "实验数据库被另一程序占用，启动时未能检查：%1",
      en: QT_TRANSLATE_NOOP("FaultText", "The experiment store was in use by another program and could not be checked at start: %1") },
    { zh: "实验数据库无法读取：%1", en: QT_TRANSLATE_NOOP("FaultText", "The experiment store cannot be read: %1") },
    { zh: "实验数据库正被另一程序使用，暂时无法读取：%1",
      en: QT_TRANSLATE_NOOP("FaultText", "The experiment store is busy (another program is using it) and cannot be read now: %1") },
    { zh: "未找到仪器型号文件：%1", en: QT_TRANSLATE_NOOP("FaultText", "The model file is missing: %1") },
    { zh: "仪器型号未知：\"%2\"（%1）", en: QT_TRANSLATE_NOOP("FaultText", "Unknown instrument model \"%2\" in %1") },
    { zh: "文件正被使用或无法替换：%1", en: QT_TRANSLATE_NOOP("FaultText", "The file is in use or cannot be replaced: %1") },
    { zh: "无法写入文件：%1（%2）", en: QT_TRANSLATE_NOOP("FaultText", "The file cannot be written: %1 (%2)") },
    { zh: "未给出文件名", en: QT_TRANSLATE_NOOP("FaultText", "No file name was given") },
    { zh: "自动对焦已停止：相机画面来得太慢", en: QT_TRANSLATE_NOOP("FaultText", "Autofocus stopped: the frames came too slowly") }
];

function escaped(text) {
    return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}
// A whole line of the cause: the Chinese half captures the shared values, the English half must
// repeat them (which tells where the halves meet even when a folder's name holds " / ").
function pattern(cause) {
    if (cause.regex)
        return cause;
    var order = [];
    var zh = escaped(cause.zh).replace(/%([12])/g, function(all, n) {
        order.push(n);
        return "(.*)";
    });
    var en = escaped(cause.en).replace(/%([12])/g, function(all, n) {
        return "\\" + (order.indexOf(n) + 1);
    });
    cause.regex = new RegExp("^" + zh + " / " + en + "$");
    cause.order = order;
    return cause;
}

function filled(template, values) {
    return template.replace(/%([12])/g, function(all, n) { return values[n] !== undefined ? values[n] : all });
}

// The cause of one line and its shared values, or null.
function parse(line) {
    for (var i = 0; i < causes.length; ++i) {
        var cause = pattern(causes[i]);
        var match = cause.regex.exec(line);
        if (match === null)
            continue;
        var values = {};
        for (var k = 0; k < cause.order.length; ++k)
            values[cause.order[k]] = match[k + 1];
        return { cause: i, values: values };
    }
    return null;
}

function eachLine(text, told) {
    var lines = String(text).split("\n");
    for (var i = 0; i < lines.length; ++i) {
        var found = parse(lines[i]);
        if (found !== null)
            lines[i] = told(causes[found.cause], found.values);
    }
    return lines.join("\n");
}

// In the interface's language.
function inLanguage(text) {
    return eachLine(text, function(cause, values) { return filled(qsTranslate("FaultText", cause.en), values) });
}
// For the audit rows, whichever language the interface speaks.
function chinese(text) {
    return eachLine(text, function(cause, values) { return filled(cause.zh, values) });
}
function english(text) {
    return eachLine(text, function(cause, values) { return filled(cause.en, values) });
}
