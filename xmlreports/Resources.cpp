/*
 * Holds the report library's translatable texts: a store of key-to-text pairs whose keys match
 * regardless of letter case, filled from "key=value" tables, with the library's and the export
 * dialogs' built-in tables. Texts enter through AddStrings, which hands each line to SetText, and
 * are read through Get, which gives back the key itself when nothing is stored under it. A library
 * loads each built-in table once, through flags in its Started member, and LoadReportTexts must
 * load the library table before it copies the script engine's messages, since those keys live
 * there. Further routines put English conversion errors into the store's words, build help topic
 * paths and keep the preview toolbar's images.
 */
#include "xmlreports/Resources.h"

#include "platform/TextCodec.h"
#include "platform/TextFormat.h"
#include "script/ScriptLibrary.h"
#include "xmlreports/XmlReportLibrary.h"

#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>

#include <utility>
#include <vector>

namespace xmlreports {

namespace {

// The form every key is stored and looked up under: upper case by the platform's ANSI rules, so
// "mbError" and "MBERROR" name one entry.
QString fold(const QString &key)
{
    return platform::ansiUpperCase(key);
}

// The library's own texts: the shared words of its windows (1 to 9), the
// preview window (100 to 152: its caption, then each button's caption and
// hint in the toolbar's order), the print, search, page-settings and
// dot-matrix print windows, messages and the script engine's messages.
const char16_t kLibraryTable[] =
    u"======== TfrxPreviewForm ========\r\n"
    u"1=ОК\r\n"
    u"2=Відмова\r\n"
    u"3=Всі\r\n"
    u"4=Поточна\r\n"
    u"5=Номера:\r\n"
    u"6=Розриви сторінок\r\n"
    u"7=Діапазон сторінок\r\n"
    u"8=Параметри експорту\r\n"
    u"9=Введіть номери й/або діапазони сторінок, розділені комами. Наприклад, 1,3,5-12\r\n"
    u"100=Попередній перегляд\r\n"
    u"101=Друк\r\n"
    u"102=Друк\r\n"
    u"103=Відкрити\r\n"
    u"104=Відкрити\r\n"
    u"105=Зберегти\r\n"
    u"106=Зберегти\r\n"
    u"107=Експорт\r\n"
    u"108=Експорт\r\n"
    u"109=Знайти\r\n"
    u"110=Знайти\r\n"
    u"111=Цілком\r\n"
    u"112=Сторінка цілком\r\n"
    u"113=По ширині\r\n"
    u"114=По ширині\r\n"
    u"115=100%\r\n"
    u"116=100%\r\n"
    u"117=Дві сторінки\r\n"
    u"118=Дві сторінки\r\n"
    u"119=Масштаб\r\n"
    u"120=Поля\r\n"
    u"121=Властивості сторінки\r\n"
    u"122=Дерево\r\n"
    u"123=Дерево звіту\r\n"
    u"124=Рука\r\n"
    u"125=Рука\r\n"
    u"126=Лупа\r\n"
    u"127=Лупа\r\n"
    u"128=Додати\r\n"
    u"129=Додати сторінку\r\n"
    u"130=Видалити\r\n"
    u"131=Видалити сторінку\r\n"
    u"132=Виправлення\r\n"
    u"133=Редагувати сторінку\r\n"
    u"134=Перша\r\n"
    u"135=На першу сторінку\r\n"
    u"136=Попередня\r\n"
    u"137=На попередню сторінку\r\n"
    u"138=Наступна\r\n"
    u"139=На наступну сторінку\r\n"
    u"140=Остання\r\n"
    u"141=На останню сторінку\r\n"
    u"142=Номер сторінки\r\n"
    u"150=Full Screen\r\n"
    u"151=Export to PDF\r\n"
    u"152=Send by E-mail\r\n"
    u"zmPageWidth=По ширині\r\n"
    u"zmWholePage=Сторінка цілком\r\n"
    u"======== TfrxPrintDialog ========\r\n"
    u"200=Друк\r\n"
    u"201=Принтер\r\n"
    u"202=Сторінки\r\n"
    u"203=Кількість\r\n"
    u"204=Розібрати по копіях\r\n"
    u"205=Копії\r\n"
    u"206=Друкувати\r\n"
    u"207=Тип:\r\n"
    u"208=Де:\r\n"
    u"209=Властивості...\r\n"
    u"210=Друк у файл\r\n"
    u"211=У зворотному порядку\r\n"
    u"212=Порядок друку\r\n"
    u"ppAll=Всі сторінки\r\n"
    u"ppOdd=Непарні сторінки\r\n"
    u"ppEven=Парні сторінки\r\n"
    u"======== TfrxSearchDialog ========\r\n"
    u"300=Шукати текст\r\n"
    u"301=Текст:\r\n"
    u"302=Налаштування пошуку\r\n"
    u"303=Замінити на\r\n"
    u"304=Шукати з початку\r\n"
    u"305=Розрізняти регістр\r\n"
    u"======== TfrxPageSettingsForm ========\r\n"
    u"400=Настроювання сторінки\r\n"
    u"401=Ширина\r\n"
    u"402=Висота\r\n"
    u"403=Розмір\r\n"
    u"404=Орієнтація\r\n"
    u"405=Ліве\r\n"
    u"406=Верхнє\r\n"
    u"407=Праве\r\n"
    u"408=Нижнє\r\n"
    u"409=Поля\r\n"
    u"410=Портретна\r\n"
    u"411=Альбомна\r\n"
    u"412=Інше\r\n"
    u"413=Застосувати до поточної сторінки\r\n"
    u"414=Застосувати до всіх сторінок\r\n"
    u"======== TfrxDMPExportDialog ========\r\n"
    u"500=Друк на матричному принтері\r\n"
    u"501=Принтер\r\n"
    u"502=Сторінки\r\n"
    u"503=Копії\r\n"
    u"504=Кількість копій\r\n"
    u"505=Параметри\r\n"
    u"506=Команди принтера (ESC)\r\n"
    u"507=Без стилів шрифту\r\n"
    u"508=Друкувати у файл\r\n"
    u"509=Без розривів сторінок\r\n"
    u"510=Відкрити файл після друку\r\n"
    u"======== TfrxProgress ========\r\n"
    u"mbConfirm=Підтвердження\r\n"
    u"mbError=Помилка\r\n"
    u"mbInfo=Інформація\r\n"
    u"xrCantFindClass=Не вдалося знайти клас\r\n"
    u"xrRefWrongClass=Властивість %s не може посилатися на %s: це %s, а не %s\r\n"
    u"xrRefNotFound=Властивість %s посилається на %s, якого у звіті немає\r\n"
    u"prVirtual=Віртуальний\r\n"
    u"prDefault=За замовчуванням\r\n"
    u"prCustom=Користувацький\r\n"
    u"prDupl=Повторюване ім'я\r\n"
    u"prDuplOf=Повторюване ім'я «%s»: його вже має %s, тож %s так зватися не може\r\n"
    u"prInvProp=Неприпустиме значення властивості\r\n"
    u"obReport=Звіт\r\n"
    u"5000=Пароль\r\n"
    u"5001=Введіть пароль:\r\n"
    u"enUnconnHeader=Не підключений header/footer\r\n"
    u"enUnconnGroup=Немає дата-бенду для групи\r\n"
    u"enUnconnGFooter=Немає заголовка групи\r\n"
    u"enBandPos=Неправильно розташований бенд:\r\n"
    u"enChildCycle=Ланцюжок дочірніх бендів замикається на бенді\r\n"
    u"enTooDeep=Бенд %s друкується вкладеним надто глибоко (підзвіти в підзвітах або обробники, що показують бенди один через одного): глибшого друку стек програми не вміщує\r\n"
    u"enSubNoRoom=Рядки підзвіту %s не вміщуються на сторінці під бендом %s: цей бенд завершує сторінку, і нової сторінки для решти рядків він не почне\r\n"
    u"enSubNoPage=Підзвіт %s показує сторінку, якої немає у звіті\r\n"
    u"enPageColumns=Сторінка %s: колонок %s, а можна не більше %s\r\n"
    u"enTextTooLong=Текст об'єкта %s задовгий (%s знаків): розміщуються лише перші %s\r\n"
    u"enNoRoom=Бенд %s не вміщується на сторінці: бенди %s, що повторюються на кожній сторінці, залишають для нього замало місця\r\n"
    u"enOffPage=Бенд %s виходить за межі області друку сторінки\r\n"
    u"enPlaceOffPage=Бенд %s друкувався б поза областю друку сторінки %s: Engine.%s = %s, а можна лише від 0 до %s\r\n"
    u"enRoomOffPage=Бенд %s друкувався б поза областю друку сторінки %s: Engine.%s = %s, а можна лише більше 0 і не більше %s\r\n"
    u"enObjectOffPaper=Об'єкт %s бенда %s лежить поза папером сторінки %s: %s = %s, %s = %s, а папір сягає в бенді від %s до %s\r\n"
    u"enAggregatePlace=Об'єкт %s бенда %s: підсумок %s тут не підводиться, бо бенд друкується раніше за записи, які він підсумовує (або з кожним записом). Підсумки друкують підвали (Footer, GroupFooter, ColumnFooter, PageFooter, ReportSummary) з їхніми дочірніми бендами, бенд Overlay та об'єкти, що лежать на самій сторінці (підсумок аркуша); наростаючий підсумок (третій аргумент 2, наприклад SUM(<Поле>, Бенд, 2)) друкується будь-де\r\n"
    u"enAggregateSubPage=Об'єкт %s лежить на сторінці підзвіту %s поза бендами й друкується перед її рядками: підсумок %s тут не підводиться; покладіть його в підвал\r\n"
    u"enBandNegative=Бенд %s: Height = %s, а висота бенда не може бути меншою за 0\r\n"
    u"enColumnsOffPage=Колонки бенда %s виходять за межі області друку сторінки %s: Columns = %s, ColumnWidth = %s, ColumnGap = %s, колонки займають від %s до %s, а ширина області друку %s\r\n"
    u"enPageColumnOffPage=Сторінка %s: колонка %s починається поза областю друку: ColumnPositions = %s мм, а можна лише від 0 до %s мм\r\n"
    u"enNoPrintableArea=Сторінка %s: поля %s = %s мм і %s = %s мм не залишають місця для друку на папері %s = %s мм\r\n"
    u"enReprintTooTall=Бенди, що друкуються вгорі кожної сторінки %s, разом вищі за неї: бенд %s уже не вміщується\r\n"
    u"enReprintTooWide=Бенди, що друкуються зліва на кожній частині крос-таблиці сторінки %s, разом ширші за неї: бенд %s уже не вміщується\r\n"
    u"enCrossOverText=Бенд %s: його об'єкт %s друкувався б під клітинкою %s бенда %s, що йде поперек сторінки, і тексти лягли б один на один: перенесіть об'єкт лівіше від бендів, що йдуть поперек, або в один із них\r\n"
    u"enNewPageLoop=Бенд %s починає нову сторінку, поки сторінка %s ще починається або завершується: нові сторінки множилися б без кінця\r\n"
    u"enBeyondPages=Об'єкт %s: %s = %s, а можна лише від %s до %s: більшого не вміщує жодна сторінка\r\n"
    u"enPaperBeyondPages=Сторінка %s: %s = %s мм, а можна лише від %s до %s мм\r\n"
    u"dbNotConn=Компонент %s не приєднаний до даних\r\n"
    u"dbFldNotFound=Поле не знайдене:\r\n"
    u"clDSNotIncl=(набір даних не включений в Report.DataSets)\r\n"
    u"clUnknownVar=Невідома змінна або поле БД:\r\n"
    u"clScrError=Помилка в скрипті %s: %s\r\n"
    u"clDSNotExist=Набір даних \"%s\" не знайдений\r\n"
    u"clErrors=Були виявлені наступні помилки:\r\n"
    u"clExprError=Помилка у вираженні\r\n"
    u"clVarCycle=Змінна посилається сама на себе:\r\n"
    u"clSubOwnPage=Підзвіт %s показує сторінку %s, на якій лежить\r\n"
    u"clSubBuiltPage=Підзвіт %s показує сторінку %s, яка вже будується\r\n"
    u"clLoadStopped=Читання шаблону зупинено\r\n"
    u"clBuildingLoad=Звіт будується: завантажити або очистити його зараз не можна\r\n"
    u"clBuildingObjects=Звіт будується: його об'єкти зараз не можна видалити або завантажити знову\r\n"
    u"clPageNoSource=Готовий звіт пошкоджений: його сторінка %s («%s») зроблена зі сторінки шаблону, якої у файлі немає (сторінок шаблону в ньому: %s)\r\n"
    u"clAliasNoSource=Готовий звіт пошкоджений: об'єкт словника «%s» належить сторінці шаблону, якої у файлі немає (сторінок шаблону в ньому: %s)\r\n"
    u"clCreateFileError=Не вдається створити файл «%s»\r\n"
    u"clWriteFileError=Не вдається записати файл «%s»\r\n"
    u"clTempFileError=Не вдається створити тимчасовий файл у папці «%s»\r\n"
    u"cvNotInteger='%s' не є цілим числом\r\n"
    u"cvNotFloat='%s' не є дійсним числом\r\n"
    u"cvNotDate='%s' не є датою\r\n"
    u"cvNotTime='%s' не є часом\r\n"
    u"cvNotDateTime='%s' не є датою і часом\r\n"
    u"cvNotValue='%s' не є допустимим значенням %s\r\n"
    u"xrBadReference=%s: «%s» не є допустимим посиланням XML і залишено в тексті як є\r\n"
    u"xrBadCharacter=%s: символ %s, якого XML не допускає, пропущено\r\n"
    u"xrMoreErrors=…і ще повідомлень, не показаних тут: %s\r\n"
    u"clFP3files=Готовий звіт\r\n"
    u"clSaving=Зберігається файл...\r\n"
    u"clCancel=Відмова\r\n"
    u"clClose=Закрити\r\n"
    u"clPrinting=Друк сторінки\r\n"
    u"clLoading=Завантажується файл...\r\n"
    u"clPageOf=Сторінка %d з %d\r\n"
    u"clFirstPass=Перший прохід: сторінка\r\n"
    u"clNoPrinters=У вашій системі не встановлено принтерів\r\n"
    u"clDecompressError=Помилка розпакування даних\r\n"
    u"crFillMx=Заповнення крос-таблиці...\r\n"
    u"crBuildMx=Побудова крос-таблиці...\r\n"
    u"prRunningFirst=Перший прохід: сторінка %d\r\n"
    u"prRunning=Готується сторінка %d\r\n"
    u"prPrinting=Друкується сторінка %d\r\n"
    u"prExporting=Експорт сторінки %d\r\n"
    u"uCm=см\r\n"
    u"uInch=in\r\n"
    u"uPix=пікселі\r\n"
    u"uChar=символи\r\n"
    u"======== FS strings ========\r\n"
    u"SLangNotFound=Мову '%s' не знайдено\r\n"
    u"SInvalidLanguage=Помилка в описі мови\r\n"
    u"SIdRedeclared=Повторне оголошення ідентифікатора:\r\n"
    u"SUnknownType=Невідомий тип:\r\n"
    u"SIncompatibleTypes=Несумісні типи\r\n"
    u"SIdUndeclared=Невизначений ідентифікатор:\r\n"
    u"SClassRequired=Потрібен тип класу\r\n"
    u"SIndexRequired=Потрібен індекс\r\n"
    u"SStringError=Рядки не мають властивостей і методів\r\n"
    u"SClassError=Клас %s не має властивості за замовчуванням\r\n"
    u"SArrayRequired=Потрібен тип масиву\r\n"
    u"SVarRequired=Потрібна змінна\r\n"
    u"SNotEnoughParams=Недостатньо фактичних параметрів\r\n"
    u"STooManyParams=Забагато фактичних параметрів\r\n"
    u"SLeftCantAssigned=Лівій частині не можна присвоїти значення\r\n"
    u"SForError=Змінна циклу For повинна бути числовою змінною\r\n"
    u"SEventError=Обробник події повинен бути процедурою\r\n";

// The export dialogs' texts; this system has only the RTF export's window,
// the others' keys are kept so that a language file finds them all.
const char16_t kExportTable[] =
    u"======== TfrxXLSExportDialog ========\r\n"
    u"8000=Експорт в Excel\r\n"
    u"8001=Стилі\r\n"
    u"8002=Картинки\r\n"
    u"8003=Об'єднувати комірки\r\n"
    u"8004=Швидкий експорт\r\n"
    u"8005=WYSIWYG\r\n"
    u"8006=Як текст\r\n"
    u"8007=Фон\r\n"
    u"8008=Відкрити Excel після експорту\r\n"
    u"8009=Файл Excel (*.xls)|*.xls\r\n"
    u"8010=.xls\r\n"
    u"======== TfrxXMLExportDialog ========\r\n"
    u"8100=Експорт в Excel (XML)\r\n"
    u"8101=Стилі\r\n"
    u"8102=WYSIWYG\r\n"
    u"8103=Фон\r\n"
    u"8104=Відкрити Excel після експорту\r\n"
    u"8105=Таблиця XML Excel (*.xls)|*.xls\r\n"
    u"8106=.xls\r\n"
    u"======== TfrxHTMLExportDialog ========\r\n"
    u"8200=Експорт в HTML (табличний)\r\n"
    u"8201=Відкрити після експорту\r\n"
    u"8202=Стилі\r\n"
    u"8203=Картинки\r\n"
    u"8204=Картинки в одній папці\r\n"
    u"8205=Фіксована ширина\r\n"
    u"8206=Навігатор сторінок\r\n"
    u"8207=Кілька файлів\r\n"
    u"8208=Сумісність з іншими переглядачами\r\n"
    u"8209=Фон\r\n"
    u"8210=Файл HTML (*.html)|*.html\r\n"
    u"8211=.html\r\n"
    u"======== TfrxTXTExportDialog ========\r\n"
    u"8300=Експорт у текст (матричний принтер)\r\n"
    u"8301=Попередній перегляд\r\n"
    u"8302=Параметри експорту\r\n"
    u"8303=Розриви сторінок\r\n"
    u"8304=Кодування OEM\r\n"
    u"8305=Порожні рядки\r\n"
    u"8306=Початкові пробіли\r\n"
    u"8307=Діапазон сторінок\r\n"
    u"8308=Номера:\r\n"
    u"8309=Введіть номери й/або діапазони сторінок, розділені комами. Наприклад, 1,3,5-12\r\n"
    u"8310=Масштабування\r\n"
    u"8311=По горизонталі\r\n"
    u"8312=По вертикалі\r\n"
    u"8313=Рамки\r\n"
    u"8314=Немає\r\n"
    u"8315=Прості\r\n"
    u"8316=Графічні\r\n"
    u"8317=Лише рамки тексту\r\n"
    u"8318=Друкувати після експорту\r\n"
    u"8319=Зберегти налаштування\r\n"
    u"8320=Перегляд\r\n"
    u"8321=Ширина:\r\n"
    u"8322=Висота:\r\n"
    u"8323=Сторінка\r\n"
    u"8324=Збільшити\r\n"
    u"8325=Файл для матричного принтера (*.prn)|*.prn\r\n"
    u"8326=.prn\r\n"
    u"======== TfrxPrnInit ========\r\n"
    u"8400=Друк\r\n"
    u"8401=Принтер\r\n"
    u"8402=Ім'я\r\n"
    u"8403=Налаштування\r\n"
    u"8404=Копії\r\n"
    u"8405=Кількість\r\n"
    u"8406=Параметри принтера\r\n"
    u"8407=Тип принтера\r\n"
    u"8408=Файл налаштувань\r\n"
    u"8409=Завантажити\r\n"
    u"8410=Зберегти\r\n"
    u"8411=Налаштування принтера (*.fpi)|*.fpi\r\n"
    u"======== TfrxRTFExportDialog ========\r\n"
    u"8500=Експорт в RTF (табличний)\r\n"
    u"8501=Картинки\r\n"
    u"8502=WYSIWYG\r\n"
    u"8503=Відкрити після експорту\r\n"
    u"8504=Файл RTF (*.rtf)|*.rtf\r\n"
    u"8505=.rtf\r\n"
    u"======== TfrxIMGExportDialog ========\r\n"
    u"8600=Експорт у зображення\r\n"
    u"8601=Параметри зображення\r\n"
    u"8602=Якість JPEG\r\n"
    u"8603=Роздільна здатність (точок на дюйм)\r\n"
    u"8604=Кожна сторінка окремим файлом\r\n"
    u"8605=Монохромне\r\n"
    u"8606=Обрізати сторінки\r\n"
    u"======== TfrxPDFExportDialog ========\r\n"
    u"8700=Експорт в PDF\r\n"
    u"8701=Стиснути\r\n"
    u"8702=Вбудувати шрифти\r\n"
    u"8703=Оптимізувати для друку\r\n"
    u"8704=Дерево звіту\r\n"
    u"8705=Фон\r\n"
    u"8706=Файл PDF (*.pdf)|*.pdf\r\n"
    u"8707=.pdf\r\n"
    u"8708=Відкрити після експорту\r\n"
    u"RTFexport=Документ Word (табличний)\r\n"
    u"BMPexport=Картинка BMP\r\n"
    u"JPEGexport=Картинка JPEG\r\n"
    u"TIFFexport=Картинка TIFF\r\n"
    u"TextExport=Текст (матричний принтер)\r\n"
    u"XlsOLEexport=Таблиця Excel\r\n"
    u"HTMLexport=Документ HTML (табличний)\r\n"
    u"XlsXMLexport=Таблиця Excel (XML)\r\n"
    u"PDFexport=Файл PDF\r\n"
    u"ProgressWait=Зачекайте, будь ласка\r\n"
    u"ProgressRows=Розмітка рядків\r\n"
    u"ProgressColumns=Розмітка стовпців\r\n"
    u"ProgressStyles=Розмітка стилів\r\n"
    u"ProgressObjects=Експорт об'єктів\r\n"
    u"TIFFexportFilter=Файл TIFF (*.tif)|*.tif\r\n"
    u"BMPexportFilter=Файл BMP (*.bmp)|*.bmp\r\n"
    u"JPEGexportFilter=Файл JPEG (*.jpg)|*.jpg\r\n"
    u"HTMLNavFirst=Перша\r\n"
    u"HTMLNavPrev=Попередня\r\n"
    u"HTMLNavNext=Наступна\r\n"
    u"HTMLNavLast=Остання\r\n"
    u"HTMLNavRefresh=Оновити\r\n"
    u"HTMLNavPrint=Друк\r\n"
    u"HTMLNavTotal=Всього сторінок\r\n"
    u"======== TfrxSimpleTextExportDialog ========\r\n"
    u"8800=Експорт у текст\r\n"
    u"8801=Текстовий файл (*.txt)|*.txt\r\n"
    u"8802=.txt\r\n"
    u"SimpleTextExport=Текстовий файл\r\n"
    u"======== TfrxCSVExportDialog ========\r\n"
    u"8850=Експорт в CSV\r\n"
    u"8851=Файл CSV (*.csv)|*.csv\r\n"
    u"8852=.csv\r\n"
    u"8853=Роздільник\r\n"
    u"CSVExport=Файл CSV\r\n"
    u"======== TfrxMailExportDialog ========\r\n"
    u"8900=Надіслати поштою\r\n"
    u"8901=Лист\r\n"
    u"8902=Обліковий запис\r\n"
    u"8903=З'єднання\r\n"
    u"8904=Адреса\r\n"
    u"8905=Вкладення\r\n"
    u"8906=Формат\r\n"
    u"8907=Адреса відправника\r\n"
    u"8908=Ім'я відправника\r\n"
    u"8909=Сервер\r\n"
    u"8910=Ім'я користувача\r\n"
    u"8911=Порт\r\n"
    u"8912=Пароль\r\n"
    u"8913=Копія\r\n"
    u"8914=Тема\r\n"
    u"8915=Повідомлення\r\n"
    u"8916=Текст листа\r\n"
    u"8917=Надіслати\r\n"
    u"8918=Організація\r\n"
    u"8919=Підпис\r\n"
    u"8920=Створити\r\n"
    u"8921=Вкажіть адресу одержувача\r\n"
    u"8922=Вкажіть адресу сервера\r\n"
    u"8923=Вкажіть адресу відправника\r\n"
    u"8924=Запам'ятати налаштування\r\n"
    u"EmailExport=Електронна пошта\r\n"
    u"ZeraDuvozoFile=Готовий звіт\r\n"
    u"======== TfrxGIFExport ========\r\n"
    u"GifexportFilter=Файл GIF (*.gif)|*.gif\r\n"
    u"GIFexport=Картинка GIF\r\n";

// Keys of the script engine's messages, in the same order as the targets array in
// CopyScriptMessages; both hold 17 entries, and the loop there walks this array's length.
const char *const kScriptMessageKeys[] = {
    "SLangNotFound",  "SInvalidLanguage", "SIdRedeclared",  "SUnknownType",     "SIncompatibleTypes", "SIdUndeclared",
    "SClassRequired", "SIndexRequired",   "SStringError",   "SClassError",      "SArrayRequired",     "SVarRequired",
    "SNotEnoughParams", "STooManyParams", "SLeftCantAssigned", "SForError",     "SEventError"};

// A designer window's class name and the page of the help file that describes it; the two fields
// are plain C strings read as Latin-1.
struct HelpTopic {
    const char *form;
    const char *page;
};
// Looked up in HelpTopicText by class name, ignoring case; the names are distinct, so at most one
// page is appended to a topic.
const HelpTopic kHelpTopics[] = {
    {"TfrxDesignerForm", "Designer/Designer.htm"},
    {"TfrxOptionsEditor", "Designer/Designer options.htm"},
    {"TfrxReportEditorForm", "Designer/Report settings.htm"},
    {"TfrxPageEditorForm", "Designer/Page options.htm"},
    {"TfrxCrossEditorForm", "Cross-tab reports/Cross-tab reports.htm"},
    {"TfrxChartEditorForm", "Diagrams/Diagrams.htm"},
    {"TfrxSyntaxMemo", "Script/Script.htm"},
    {"TfrxDialogPage", "Dialogue forms/Dialogue forms.htm"},
    {"TfrxDialogComponent", "Data access components/Data access components.htm"},
    {"TfrxVarEditorForm", "Creating reports/Variables.htm"},
    {"TfrxHighlightEditorForm", "Creating reports/Conditional highlighting.htm"},
    {"TfrxSysMemoEditorForm", "Creating reports/Inserting aggregate function.htm"},
    {"TfrxFormatEditorForm", "Creating reports/Values formatting.htm"},
    {"TfrxGroupEditorForm", "Creating reports/Report with groups.htm"},
    {"TfrxPictureEditorForm", "Creating reports/'Picture' object.htm"},
    {"TfrxMemoEditorForm", "Creating reports/The 'Text' object.htm"},
    {"TfrxSQLEditorForm", "Data access components/TfrxADOQuery.htm"},
};

} // namespace

TfrxResources::TfrxResources()
{
    // Without an application object there is no application folder to read, so the list of
    // languages stays empty; the static store in BuiltInText may be built that way.
    if (QCoreApplication::instance())
        ListLanguages(QCoreApplication::applicationDirPath());
}

QString TfrxResources::Get(const QString &key) const
{
    const auto it = names_.find(fold(key));
    // A key with no entry comes back as it stands, e.g. Get("nope") gives "nope", so a missing
    // text shows its key rather than an empty string.
    return it == names_.end() ? key : texts_[size_t(it->second)];
}

void TfrxResources::SetText(const QString &key, const QString &text)
{
    const QString folded = fold(key);
    const auto it = names_.find(folded);
    if (it != names_.end()) {
        // A known key keeps its index and only its text is replaced, so every index stored in
        // names_ stays below texts_.size().
        texts_[size_t(it->second)] = text;
        return;
    }
    // A new text goes at the end and its index, size minus one, is recorded under the folded key.
    texts_.push_back(text);
    names_.emplace(folded, static_cast<int>(texts_.size()) - 1);
}

void TfrxResources::AddStrings(const QString &table)
{
    QString normalized = table;
    // Windows line ends first, then any lone carriage return, so the split below sees one
    // separator whatever the table's line ends.
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normalized.replace(u'\r', u'\n');
    for (const QString &line : normalized.split(u'\n')) {
        const qsizetype eq = line.indexOf(u'=');
        // Skips lines without '=', lines starting with it and lines ending with it: the section
        // headings such as "======== TfrxPrintDialog ========" have '=' at position 0 and so add
        // nothing, and a line with an empty value leaves an existing text untouched.
        if (eq <= 0 || eq == line.size() - 1)
            continue;
        // The key ends at the first '=' and the value keeps any later ones; "115=100%" stores
        // "100%" under "115". A later line with the same key replaces the earlier text.
        SetText(line.left(eq), line.mid(eq + 1));
    }
}

void TfrxResources::CopyScriptMessages(script::ScriptMessages &m) const
{
    QString *const targets[] = {&m.SLangNotFound,    &m.SInvalidLanguage,  &m.SIdRedeclared,    &m.SUnknownType,
                                &m.SIncompatibleTypes, &m.SIdUndeclared,  &m.SClassRequired,   &m.SIndexRequired,
                                &m.SStringError,     &m.SClassError,       &m.SArrayRequired,   &m.SVarRequired,
                                &m.SNotEnoughParams, &m.STooManyParams,    &m.SLeftCantAssigned, &m.SForError,
                                &m.SEventError};
    // A key the store lacks gives the key's own name (see Get), so the engine then receives e.g.
    // "SUnknownType" as its message.
    for (size_t i = 0; i < std::size(kScriptMessageKeys); ++i) {
        // For example the text stored under SIdUndeclared ends in ':' and so gets a trailing
        // space, letting the engine append the identifier directly.
        QString text = Get(QString::fromLatin1(kScriptMessageKeys[i]));
        // The engine's messages that name an identifier are followed by it.
        if (text.endsWith(u':'))
            text += u' ';
        *targets[i] = text;
    }
}

void TfrxResources::ListLanguages(const QString &folder)
{
    languages_.clear();
    // Only plain files matching "*.frc", listed by name; an unreadable or missing folder gives an
    // empty list.
    const QStringList files = QDir(folder).entryList({QStringLiteral("*.frc")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        // Drops the four characters of ".frc" and lowers the rest, then raises the first letter:
        // "ABC.frc" becomes "Abc". The empty check guards only the indexing.
        QString name = file.left(file.size() - 4).toLower();
        if (!name.isEmpty())
            name[0] = name[0].toUpper();
        languages_ << name;
    }
    // Sorted once more because changing the case can change the order the folder listing gave.
    languages_.sort();
}

// The number in decimal is the key, so id 101 looks up "101" and, when absent, returns "101".
QString GetResourceTextById(const TfrxResources &texts, int id)
{
    return texts.Get(QString::number(id));
}

QString BuiltInText(const QString &key)
{
    // Built once, on the first call, and never changed afterwards; it holds only the library
    // table, so an export key such as "8000" comes back as "8000", and no library's loaded
    // language affects what it returns.
    static const TfrxResources texts = [] {
        TfrxResources t;
        t.AddStrings(LibraryTextTable());
        return t;
    }();
    return texts.Get(key);
}

QString FormatText(const QString &text, const QStringList &args)
{
    std::vector<platform::FormatArg> values;
    // Each argument becomes one platform::FormatArg in the order given, which fills the text's
    // placeholders left to right.
    values.reserve(static_cast<size_t>(args.size()));
    for (const QString &arg : args)
        values.emplace_back(arg);
    return platform::format(text, values);
}

// Finds every English conversion error of the form "'value' is not a valid kind" in the message
// and puts the store's own wording in its place, keeping the text around each match; a message
// without a match is returned unchanged.
QString InTextsLanguage(const TfrxResources &texts, const QString &message)
{
    // The value, and what it is not.
    static const QRegularExpression conversion(
        QStringLiteral("'((?:(?!' is not a valid ).)*)' is not a valid "
                       "(integer value|floating point value|date and time|date|time|([A-Za-z_]\\w*) value)"));
    // Kinds with a text of their own. The regular expression lists "date and time" before "date"
    // and the literal kinds before the generic "Name value", so "'x' is not a valid date and time"
    // yields the kind "date and time", not "date".
    static const std::pair<QLatin1String, const char *> keys[] = {
        {QLatin1String("integer value"), "cvNotInteger"}, {QLatin1String("floating point value"), "cvNotFloat"},
        {QLatin1String("date and time"), "cvNotDateTime"}, {QLatin1String("date"), "cvNotDate"},
        {QLatin1String("time"), "cvNotTime"},
    };
    QString out;
    qsizetype from = 0;
    // Group 1 is the value (any text not containing "' is not a valid "), group 2 the whole kind,
    // group 3 the type name only when the kind is "Name value".
    for (const QRegularExpressionMatch &m : conversion.globalMatch(message)) {
        // The generic text first, with the value and the type name; for "'x' is not a valid TColor
        // value" this is cvNotValue formatted with "x" and "TColor", and it stays because "TColor
        // value" is no known kind.
        QString text = FormatText(texts.Get(QStringLiteral("cvNotValue")), {m.captured(1), m.captured(3)});
        // A known kind replaces the generic text; "'abc' is not a valid integer value" ends as
        // cvNotInteger formatted with "abc" alone.
        for (const auto &[what, key] : keys)
            if (m.captured(2) == what)
                text = FormatText(texts.Get(QString::fromLatin1(key)), {m.captured(1)});
        // Copies the unmatched stretch since the previous match before the replacement.
        out += QStringView(message).mid(from, m.capturedStart() - from);
        out += text;
        from = m.capturedEnd();
    }
    // Every match is non-empty, so from stays 0 only when nothing matched; the original message is
    // then returned as it was.
    if (from == 0)
        return message;
    out += QStringView(message).mid(from);
    return out;
}

QString LibraryTextTable()
{
    // Reads the array up to its terminating null character into a new string on each call.
    return QString::fromUtf16(kLibraryTable);
}

QString ExportTextTable()
{
    return QString::fromUtf16(kExportTable);
}

ReportImageList &TfrxResources::PreviewButtonImages()
{
    // Filled on demand: whenever the list holds no images, the built-in strip is loaded, so images
    // set by SetPreviewButtonImages stay in use as long as the list holds any.
    if (previewImages_.Count() == 0)
        FillImageList(PreviewButtonsStrip(), 16, 16, nullptr, previewImages_);
    return previewImages_;
}

void TfrxResources::SetPreviewButtonImages(const QImage &strip, bool clear)
{
    // With clear the list is emptied before the strip goes in; without it the images already there
    // are kept alongside what FillImageList adds.
    if (clear)
        previewImages_.Clear();
    FillImageList(strip, 16, 16, nullptr, previewImages_);
}

void LoadLibraryTexts(XmlReportLibrary &library)
{
    if (library.Started.LibraryTexts)
        return;
    // The flag is set before loading; AddStrings overwrites texts under the same keys, so a second
    // run would put the built-in texts back over any set in the store since, which the flag
    // prevents.
    library.Started.LibraryTexts = true;
    library.Resources.AddStrings(LibraryTextTable());
}

void LoadExportTexts(XmlReportLibrary &library)
{
    if (library.Started.ExportTexts)
        return;
    library.Started.ExportTexts = true;
    library.Resources.AddStrings(ExportTextTable());
}

void LoadReportTexts(XmlReportLibrary &library)
{
    LoadLibraryTexts(library);
    // Runs on every call, unlike the two loads, so texts changed in the store since an earlier
    // call reach the script engine; it needs the library table loaded first, as the S... keys come
    // from it.
    library.Resources.CopyScriptMessages(library.Scripts().Messages);
    LoadExportTexts(library);
}

QString HelpTopicText(const TfrxResources &texts, const QString &formClassName)
{
    QString topic = texts.HelpFile();
    // Starts from the help file's name; a form with a listed page gets "::/" and that page, e.g.
    // "tfrxdesignerform" gives the help file plus "::/Designer/Designer.htm", any other form the
    // help file alone.
    for (const HelpTopic &t : kHelpTopics)
        if (formClassName.compare(QLatin1String(t.form), Qt::CaseInsensitive) == 0)
            topic += QStringLiteral("::/") + QString::fromLatin1(t.page);
    return topic;
}

} // namespace xmlreports
