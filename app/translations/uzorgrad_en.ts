<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="ru_RU">
<context>
    <name>AboutBox</name>
    <message>
        <source>Управление:</source>
        <translation>Controls:</translation>
    </message>
    <message>
        <source>1. Мышка с колёсиком.</source>
        <translation>1. The mouse and its wheel.</translation>
    </message>
    <message>
        <source>2. Клавиша Enter и BackSpace.</source>
        <translation>2. Enter and BackSpace keys.</translation>
    </message>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Узорград</source>
        <translation>Uzorgrad</translation>
    </message>
    <message>
        <source>Ясно</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>3. Ctrl+S/C/E/G/L, A, Z, V, Пробел.</source>
        <translation>3. Ctrl+S/C/E/G/L, A, Z, V, Space.</translation>
    </message>
</context>
<context>
    <name>AnimationDialog</name>
    <message>
        <source>Сохранить анимацию</source>
        <translation>Save animation</translation>
    </message>
    <message>
        <source>Кадров:</source>
        <translation>Frames:</translation>
    </message>
    <message>
        <source>Размер кадра:</source>
        <translation>Frame size:</translation>
    </message>
</context>
<context>
    <name>EditorControls</name>
    <message>
        <source>Новая L-система</source>
        <translation>New L-system</translation>
    </message>
    <message>
        <source>Сохранить L-систему</source>
        <translation>Save L-system</translation>
    </message>
    <message>
        <source>Ctrl+S в редакторе</source>
        <translation>Ctrl+S in the editor</translation>
    </message>
    <message>
        <source>Сохранить L-систему как…</source>
        <translation>Save L-system as…</translation>
    </message>
    <message>
        <source>Коллекция Узорграда</source>
        <translation>Uzorgrad&apos;s collection</translation>
    </message>
    <message>
        <source>Недавние файлы</source>
        <translation>Recent files</translation>
    </message>
</context>
<context>
    <name>Fractal</name>
    <message>
        <source>Кривая Коха 1</source>
        <translation>Koch curve 1</translation>
    </message>
    <message>
        <source>Кривая Коха 2</source>
        <translation>Koch curve 2</translation>
    </message>
    <message>
        <source>Кривая Коха 3</source>
        <translation>Koch curve 3</translation>
    </message>
    <message>
        <source>Кривая Коха 4</source>
        <translation>Koch curve 4</translation>
    </message>
    <message>
        <source>Н-фрактал</source>
        <translation>H-fractal</translation>
    </message>
    <message>
        <source>Дерево</source>
        <translation>Tree</translation>
    </message>
    <message>
        <source>Двоичное дерево</source>
        <translation>Binary tree</translation>
    </message>
    <message>
        <source>Снежинка</source>
        <translation>Snowflake</translation>
    </message>
    <message>
        <source>Снежинка-2</source>
        <translation>Snowflake 2</translation>
    </message>
    <message>
        <source>Канторова пыль</source>
        <translation>Cantor dust</translation>
    </message>
    <message>
        <source>Кремль</source>
        <translation>Kremlin</translation>
    </message>
    <message>
        <source>Салфетка Серпинского</source>
        <translation>Sierpinski napkin</translation>
    </message>
    <message>
        <source>Дракон Хартера-Хейтуэя</source>
        <translation>Harter-Heighway dragon</translation>
    </message>
    <message>
        <source>Дракон наружу</source>
        <translation>Dragon outward</translation>
    </message>
    <message>
        <source>Дракон внутрь</source>
        <translation>Dragon inward</translation>
    </message>
    <message>
        <source>Звезда Давида</source>
        <translation>Star of David</translation>
    </message>
    <message>
        <source>Папоротник</source>
        <translation>Fern</translation>
    </message>
    <message>
        <source>Спираль Архимеда</source>
        <translation>Archimedean spiral</translation>
    </message>
    <message>
        <source>Солярный знак-1</source>
        <translation>Solar sign 1</translation>
    </message>
    <message>
        <source>Солярный знак-2</source>
        <translation>Solar sign 2</translation>
    </message>
    <message>
        <source>Солярный знак-3</source>
        <translation>Solar sign 3</translation>
    </message>
</context>
<context>
    <name>Gallery</name>
    <message>
        <source>Галерея</source>
        <translation>Gallery</translation>
    </message>
    <message>
        <source>Поиск по названию</source>
        <translation>Search by name</translation>
    </message>
    <message>
        <source>Файла нет.</source>
        <translation>There is no such file.</translation>
    </message>
    <message>
        <source>Это не файл.</source>
        <translation>This is not a file.</translation>
    </message>
    <message>
        <source>В нём нет ни одной годной L-системы.</source>
        <translation>It holds no good L-system.</translation>
    </message>
    <message>
        <source>Слишком велика для миниатюры на любой глубине.</source>
        <translation>Too large for a thumbnail at any depth.</translation>
    </message>
    <message>
        <source>%1: файл не прочитан</source>
        <translation>%1: the file could not be read</translation>
    </message>
</context>
<context>
    <name>LSystemControls</name>
    <message>
        <source>Открыть L-систему…</source>
        <translation>Open L-system…</translation>
    </message>
    <message>
        <source>Файл не открыт: в нём нет ни одной годной L-системы.</source>
        <translation>The file was not opened: it holds no good L-system.</translation>
    </message>
    <message>
        <source>L-система не выбрана: её нет в файле. Файл открыт, его системы — в меню «Фрактал».</source>
        <translation>The L-system was not chosen: the file has none of that name. The file is open, and its systems are in the menu “Fractal”.</translation>
    </message>
    <message>
        <source>Эти L-системы пропущены:</source>
        <translation>These L-systems were skipped:</translation>
    </message>
    <message>
        <source>Открыть L-систему</source>
        <translation>Open L-system</translation>
    </message>
    <message>
        <source>L-системы (*.l)</source>
        <translation>L-systems (*.l)</translation>
    </message>
    <message>
        <source>Все файлы (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>…и ещё %1: по имени, из командной строки</source>
        <translation>…and %1 more: by name, from the command line</translation>
    </message>
    <message>
        <source>Изменённый файл не загружен: на экране последняя удачная версия.</source>
        <translation>The changed file was not loaded: the screen shows its last good version.</translation>
    </message>
    <message>
        <source>Узорград</source>
        <translation>Uzorgrad</translation>
    </message>
</context>
<context>
    <name>LSystemEditor</name>
    <message>
        <source>Редактор L-системы</source>
        <translation>L-system editor</translation>
    </message>
    <message>
        <source>В тексте нет ни одной L-системы.</source>
        <translation>The text holds no L-system.</translation>
    </message>
    <message>
        <source>строка %1, столбец %2: %3</source>
        <translation>line %1, column %2: %3</translation>
    </message>
    <message>
        <source>Файл не открыт: его нельзя прочесть.</source>
        <translation>The file was not opened: it cannot be read.</translation>
    </message>
    <message>
        <source>Файл не открыт: он больше 1 МиБ.</source>
        <translation>The file was not opened: it is larger than 1 MiB.</translation>
    </message>
    <message>
        <source>Файл не открыт: это не текст.</source>
        <translation>The file was not opened: it is not text.</translation>
    </message>
    <message>
        <source>Узорград</source>
        <translation>Uzorgrad</translation>
    </message>
    <message>
        <source>L-система не сохранена: %1</source>
        <translation>The L-system was not saved: %1</translation>
    </message>
    <message>
        <source>Сохранить L-систему</source>
        <translation>Save L-system</translation>
    </message>
    <message>
        <source>L-системы (*.l)</source>
        <translation>L-systems (*.l)</translation>
    </message>
    <message>
        <source>Все файлы (*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>Текст L-системы не сохранён. Сохранить его?</source>
        <translation>The L-system text is not saved. Save it?</translation>
    </message>
    <message>
        <source>Файл L-системы изменён на диске, а в редакторе есть несохранённый текст. Какой оставить?</source>
        <translation>The L-system file changed on disk while the editor holds unsaved text. Which one do you keep?</translation>
    </message>
    <message>
        <source>Мой текст</source>
        <translation>My text</translation>
    </message>
    <message>
        <source>Текст с диска</source>
        <translation>The text on disk</translation>
    </message>
    <message>
        <source>Узорград закрылся, не сохранив текст L-системы. Восстановить его в редакторе?</source>
        <translation>Uzorgrad closed without saving the L-system text. Restore it into the editor?</translation>
    </message>
    <message>
        <source>Файл: %1</source>
        <translation>File: %1</translation>
    </message>
    <message>
        <source>Восстановить</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>Отбросить</source>
        <translation>Discard</translation>
    </message>
    <message>
        <source>; Новая L-система. Картинка рисуется заново, когда вы перестаёте печатать.
;
; Имя { ... }    одна система; в файле их может быть много
;   Angle N      повороты + и - на 360/N градусов
;   Axiom ...    строка команд, с которой всё начинается
;   F=...        правило: на каждой глубине F заменяется этой строкой
;
; F и D          шаг вперёд с линией; G и M — шаг без линии
; + и -          поворот налево и направо; \30 и /30 — на 30 градусов
; |              разворот; ! меняет местами + и -
; [ и ]          запомнить и вернуть место и направление (ветки)
; @.5            шаг вдвое короче; C2, &lt;1, &gt;1 — цвет
; Любая другая буква — переменная: она ничего не рисует, но у неё
; может быть правило. Точка с запятой начинает комментарий.

Snowflake {
  Angle 6
  Axiom F--F--F
  F=F+F--F+F
}
</source>
        <extracomment>The text of a new L-system: the comments are translated, the rest is the .l form as it is (the name may be translated; letters, digits, &amp; - _ . only).</extracomment>
        <translation>; A new L-system. The picture is drawn again when you pause in typing.
;
; Name { ... }   one system; a file may hold many
;   Angle N      + and - turn by 360/N degrees
;   Axiom ...    the string of commands everything starts from
;   F=...        a rule: at each depth F is replaced by this string
;
; F and D        a step forward, drawing; G and M step without drawing
; + and -        turn left and right; \30 and /30 by 30 degrees
; |              turn around; ! swaps + and -
; [ and ]        save and restore place and heading (branches)
; @.5            halves the step; C2, &lt;1, &gt;1 choose colours
; Any other letter is a variable: it draws nothing, but it may
; have a rule. A semicolon starts a comment.

Snowflake {
  Angle 6
  Axiom F--F--F
  F=F+F--F+F
}
</translation>
    </message>
</context>
<context>
    <name>LinkActions</name>
    <message>
        <source>Ссылка не скопирована: она не открыла бы этот рисунок.</source>
        <translation>Link not copied: it would not open this picture.</translation>
    </message>
    <message>
        <source>Не вставлено: в буфере обмена текст, но не ссылка Узорграда и не L-система.</source>
        <translation>Nothing pasted: the clipboard holds text, but neither a link of Uzorgrad nor an L-system.</translation>
    </message>
    <message>
        <source>Не вставлено: в буфере обмена рисунок. Вставить можно ссылку Узорграда или текст L-системы.</source>
        <translation>Nothing pasted: the clipboard holds a picture. A link of Uzorgrad or the text of an L-system can be pasted.</translation>
    </message>
    <message>
        <source>Не вставлено: в буфере обмена не текст. Вставить можно ссылку Узорграда или текст L-системы.</source>
        <translation>Nothing pasted: the clipboard holds no text. A link of Uzorgrad or the text of an L-system can be pasted.</translation>
    </message>
    <message>
        <source>Не вставлено: буфер обмена пуст.</source>
        <translation>Nothing pasted: the clipboard is empty.</translation>
    </message>
    <message>
        <source>Ссылка не открыта: она длиннее 64 КиБ.</source>
        <translation>Link not opened: it is longer than 64 KiB.</translation>
    </message>
    <message>
        <source>Ссылка не открыта: это не ссылка Узорграда, она не начинается с uzorgrad:.</source>
        <translation>Link not opened: it is no link of Uzorgrad, it does not begin with uzorgrad:.</translation>
    </message>
    <message>
        <source>Ссылка не открыта: в ней нет номера версии.</source>
        <translation>Link not opened: it has no version number.</translation>
    </message>
    <message>
        <source>Ссылка не открыта: она версии %1, её сделал более новый Узорград, а этот читает ссылки версии %2.</source>
        <extracomment>The link&apos;s version, then the version this program reads</extracomment>
        <translation>Link not opened: it is of version %1, made by a later Uzorgrad; this one reads links of version %2.</translation>
    </message>
    <message>
        <source>Ссылка не открыта: она обрезана или повреждена.</source>
        <translation>Link not opened: it is cut short or damaged.</translation>
    </message>
    <message>
        <source>Ссылка не открыта: в ней поле, которого нет в ссылках версии %1.</source>
        <translation>Link not opened: it has a field that links of version %1 do not have.</translation>
    </message>
    <message>
        <source>Ссылка не открыта: одно из её полей повторено.</source>
        <translation>Link not opened: one of its fields is given twice.</translation>
    </message>
    <message>
        <source>Ссылка не открыта: в ней не хватает поля.</source>
        <translation>Link not opened: a field is missing.</translation>
    </message>
    <message>
        <source>Ссылка не открыта: значение в ней не годится или вне своих пределов.</source>
        <translation>Link not opened: a value in it is no value of its field, or out of its range.</translation>
    </message>
    <message>
        <source>Ссылка не открыта: текст L-системы в ней повреждён.</source>
        <translation>Link not opened: the text of its L-system is damaged.</translation>
    </message>
    <message>
        <source>Ссылка не открыта: L-система в ней не читается.</source>
        <translation>Link not opened: its L-system does not load.</translation>
    </message>
    <message>
        <source>Не вставлено: текст в буфере обмена длиннее 1 МиБ, а L-системы длиннее не бывают.</source>
        <translation>Nothing pasted: the text on the clipboard is longer than 1 MiB, longer than any L-system.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Фрактал</source>
        <translation>Fractal</translation>
    </message>
    <message>
        <source>Сохранить рисунок…</source>
        <translation>Save picture…</translation>
    </message>
    <message>
        <source>Копировать рисунок</source>
        <translation>Copy picture</translation>
    </message>
    <message>
        <source>Копировать как SVG</source>
        <translation>Copy as SVG</translation>
    </message>
    <message>
        <source>О программе</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Сглаживание</source>
        <translation>Smoothing</translation>
    </message>
    <message>
        <source>Бесконечное приближение</source>
        <translation>Endless zoom</translation>
    </message>
    <message>
        <source>Сохранить анимацию…</source>
        <translation>Save animation…</translation>
    </message>
    <message>
        <source>Анимировать угол</source>
        <translation>Animate the angle</translation>
    </message>
    <message>
        <source>Файл</source>
        <translation>File</translation>
    </message>
    <message>
        <source>L-системы</source>
        <translation>L-systems</translation>
    </message>
    <message>
        <source>Вид</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>Галерея</source>
        <translation>Gallery</translation>
    </message>
    <message>
        <source>Копировать ссылку</source>
        <translation>Copy link</translation>
    </message>
    <message>
        <source>Вставить</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>Варианты…</source>
        <extracomment>The item of the L-system menu that shows twelve variants of a system with chance in it</extracomment>
        <translation>Variants…</translation>
    </message>
</context>
<context>
    <name>PictureActions</name>
    <message>
        <source>Анимация не сохранена.</source>
        <translation>The animation was not saved.</translation>
    </message>
    <message>
        <source>Рисунок не сохранён.</source>
        <translation>The picture was not saved.</translation>
    </message>
    <message>
        <source>Файл: %1
%2</source>
        <extracomment>The file a background save could not write, and why</extracomment>
        <translation>File: %1
%2</translation>
    </message>
    <message>
        <source>Рисунок не скопирован.</source>
        <translation>The picture was not copied.</translation>
    </message>
    <message>
        <source>Рисунок ещё сохраняется…</source>
        <translation>A picture is still being saved…</translation>
    </message>
    <message>
        <source>Дождаться, пока рисунки сохранятся, и закрыть программу потом, или бросить их? От брошенного рисунка не остаётся файла.</source>
        <translation>Wait until the pictures are saved and close the program then, or abandon them? An abandoned picture leaves no file.</translation>
    </message>
    <message>
        <source>Дождаться</source>
        <translation>Wait</translation>
    </message>
    <message>
        <source>Бросить</source>
        <translation>Abandon</translation>
    </message>
    <message>
        <source>Не закрывать</source>
        <translation>Keep open</translation>
    </message>
</context>
<context>
    <name>SaveDialog</name>
    <message>
        <source>Размер PNG:</source>
        <translation>PNG size:</translation>
    </message>
    <message>
        <source>как на экране</source>
        <translation>as on screen</translation>
    </message>
    <message>
        <source>вдвое больше</source>
        <translation>twice as large</translation>
    </message>
    <message>
        <source>вчетверо больше</source>
        <translation>four times as large</translation>
    </message>
    <message>
        <source>другой:</source>
        <translation>other:</translation>
    </message>
    <message>
        <source>Сохранить рисунок</source>
        <translation>Save picture</translation>
    </message>
</context>
<context>
    <name>SaveProgressWindow</name>
    <message>
        <source>Сохранение рисунков</source>
        <translation>Saving pictures</translation>
    </message>
    <message>
        <source>Программа закроется, когда рисунки будут сохранены.</source>
        <translation>The program will close once the pictures are saved.</translation>
    </message>
    <message>
        <source>Отменить</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>%1 (в очереди)</source>
        <extracomment>A save waiting in the queue for the one before it to end</extracomment>
        <translation>%1 (queued)</translation>
    </message>
    <message>
        <source>Копирование рисунка…</source>
        <translation>Copying the picture…</translation>
    </message>
</context>
<context>
    <name>VariantSheet</name>
    <message>
        <source>Варианты</source>
        <translation>Variants</translation>
    </message>
    <message>
        <source>Нарисовать этот вариант в окне</source>
        <extracomment>A cell of the sheet of variants: a click draws this variant in the window</extracomment>
        <translation>Draw this variant in the window</translation>
    </message>
    <message>
        <source>Следующие двенадцать</source>
        <extracomment>The sheet of variants&apos; button: the twelve variants after those shown</extracomment>
        <translation>Next twelve</translation>
    </message>
    <message>
        <source>%1, глубина %2</source>
        <extracomment>The heading of the sheet of variants: the L-system&apos;s name, the depth drawn</extracomment>
        <translation>%1, depth %2</translation>
    </message>
</context>
<context>
    <name>WindowTitle</name>
    <message>
        <source>Узорград</source>
        <translation>Uzorgrad</translation>
    </message>
    <message>
        <source>%1 — сглаживание недоступно</source>
        <translation>%1 — smoothing not available</translation>
    </message>
    <message>
        <source>%1 — %2 %</source>
        <extracomment>The title during a long drawing: the program&apos;s name, how far the drawing has come</extracomment>
        <translation>%1 — %2%</translation>
    </message>
    <message>
        <source>%1 — уровень %2</source>
        <extracomment>The title in endless zoom: the program&apos;s name, the deepest level the last picture reached</extracomment>
        <translation>%1 — level %2</translation>
    </message>
    <message>
        <source>%1 — вариант %2</source>
        <extracomment>The title of an L-system with chance in its rules: the program&apos;s name, the code of the variant on screen (capital Latin letters, &quot;KTX&quot;)</extracomment>
        <translation>%1 — variant %2</translation>
    </message>
</context>
</TS>
