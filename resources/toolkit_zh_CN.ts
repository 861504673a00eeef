<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
    <context>
        <name>QColorDialog</name>
        <message>
            <source>Hu&amp;e:</source>
            <translation>色调：</translation>
        </message>
        <message>
            <source>&amp;Sat:</source>
            <translation>饱和度：</translation>
        </message>
        <message>
            <source>&amp;Val:</source>
            <translation>亮度：</translation>
        </message>
        <message>
            <source>&amp;Red:</source>
            <translation>红：</translation>
        </message>
        <message>
            <source>&amp;Green:</source>
            <translation>绿：</translation>
        </message>
        <message>
            <source>Bl&amp;ue:</source>
            <translation>蓝：</translation>
        </message>
        <message>
            <source>A&amp;lpha channel:</source>
            <translation>透明度：</translation>
        </message>
        <message>
            <source>&amp;HTML:</source>
            <translation>颜色代码：</translation>
        </message>
        <message>
            <source>&amp;Basic colors</source>
            <translation>基本颜色</translation>
        </message>
        <message>
            <source>&amp;Custom colors</source>
            <translation>自定义颜色</translation>
        </message>
        <message>
            <source>&amp;Add to Custom Colors</source>
            <translation>添加到自定义颜色</translation>
        </message>
        <message>
            <source>&amp;Pick Screen Color</source>
            <translation>拾取屏幕颜色</translation>
        </message>
        <message>
            <source>Select Color</source>
            <translation>选择颜色</translation>
        </message>
        <message>
            <source>Cursor at %1, %2
Press ESC to cancel</source>
            <translation>光标位于 %1, %2
按 Esc 键取消</translation>
        </message>
    </context>
    <context>
        <name>QPlatformTheme</name>
        <message>
            <source>OK</source>
            <translation>确定</translation>
        </message>
        <message>
            <source>Cancel</source>
            <translation>取消</translation>
        </message>
    </context>
</TS>
