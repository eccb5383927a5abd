// The message table with its built-in texts.
#include "app/toolkit/Messages.h"

#include <QHash>

namespace mozaro::app {

namespace {

// Built-in texts in display order; MessageEntries exposes this order. Find returns the first entry
// with a given key, so a key listed twice would only ever give its first text. Default is a
// null-terminated UTF-16 literal read by QString::fromUtf16.
constexpr TMessageEntry Entries[] = {
    {u"GR32_DefaultProjectName", u"Strings", u"Новый проект"},
    {u"GR32_LayerLockHint", u"Strings", u"Слой заблокирован"},
    {u"GR32_LayersLockHint", u"Strings", u"Некоторые слои заблокированы"},
    {u"LANG_MAIN_CAPTION", u"Strings", u"Mozaro"},
    {u"LANG_EMPTY", u"Strings", u"Пусто"},
    {u"LANG_WARNING", u"Strings", u"Внимение"},
    {u"LANG_PLEASE_WAIT", u"Strings", u"Пожалуйста, подождите"},
    {u"LANG_FILE_NOT_FOUND", u"Strings", u"Файлы не найдены: "},
    {u"LANG_IMAGE_SAVE", u"Strings", u"Сохранение изображения"},
    {u"LANG_IMAGE_BUILD", u"Strings", u"Формирование изображения"},
    {u"LANG_PROJECT_SAVE", u"Strings", u"Сохранение проекта"},
    {u"LANG_PROJECT_LOAD", u"Strings", u"Загрузка проекта"},
    {u"LANG_TEMPLATE_SAVE", u"Strings", u"Сохранение шаблона"},
    {u"LANG_TEMPLATE_DELETE", u"Strings", u"Удалить шаблон"},
    {u"LANG_TEMPLATE_APPLY", u"Strings", u"Применить шаблон"},
    {u"LANG_PROJECT_SAVE_BAD", u"Strings", u"Проект не может быть сохранен"},
    {u"LANG_PROJECT_LOAD_BAD", u"Strings", u"Проект не может быть загружен"},
    {u"LANG_TEMPLATE_SAVE_BAD", u"Strings", u"Шаблон не может быть сохранен"},
    {u"LANG_PROJECT_NAME", u"Strings", u"Проект: "},
    {u"LANG_PROJECT_SIZE", u"Strings", u"Размер: "},
    {u"LANG_PROJECT_LAYER", u"Strings", u"Слоев: "},
    {u"LANG_PROJECT_HELP", u"Strings", u"Для вызова справки нажмите F1."},
    {u"LANG_INPUT_NAME", u"Strings", u"Введите имя"},
    {u"LANG_BAD_VALUE", u"Strings", u"Недопустимое значение"},
    {u"LANG_DEFAULT_PAGE_FORMAT_NAME", u"Strings", u"Новый формат"},
    {u"LANG_CUSTOM_PAGE_FORMAT", u"Strings", u"Пользовательский"},
    {u"LANG_CREATE_PROJECT", u"Strings", u"Создание нового проекта"},
    {u"LANG_SELECT_GROUP", u"Strings", u"Выбрать группу"},
    {u"LANG_SELECT_TEMPLATE", u"Strings", u"Выбрать шаблон"},
    {u"LANG_DELETE_FILES", u"Strings", u"Удалить файлы?"},
    {u"LANG_DELETE_STYLE", u"Strings", u"Удалить стиль?"},
    {u"LANG_FILE_USES_FROM_PROJECT", u"Strings", u"Не возможно удалить файлы. Так как файлы используются в проекте"},
    {u"LANG_CHARSET_ALL", u"Strings", u"ВСЕ"},
    {u"LANG_CHARSET_RUS", u"Strings", u"РУС"},
    {u"LANG_SAVE", u"Strings", u"Сохранение"},
    {u"LANG_SAVE_FROM_FILE", u"Strings", u"Сохранение в файл..."},
    {u"LANG_PRINT", u"Strings", u"Печать"},
    {u"LANG_PRINT_PAGES", u"Strings", u"Печать страниц..."},
    {u"LANG_PRINTER_NOT_FOUNT", u"Strings", u"Принтеры не найдены. Печать невозможна."},
    {u"LANG_PAGE_COUNT", u"Strings", u"из"},
    {u"LANG_FIND_UPDATE", u"Strings", u"Поиск обновлений"},
    {u"LANG_NEW_UPDATE", u"Strings", u"Доступна новая версия программы"},
    {u"LANG_OLD_UPDATE", u"Strings", u"Вы используете самую последнюю версию"},
    {u"LANG_DO_GENERATE", u"Strings", u"Идет генерация..."},
    {u"LANG_DO_APPLY", u"Strings", u"Идет применение параметров..."},
    {u"LANG_WIZARD_ADDED_LESS", u"Strings", u"Рекомендуется добавить $Count$ фотографий."},
    {u"LANG_WIZARD_ADDED_EQUAL", u"Strings", u"Вы добавили оптимальние количество фотографий."},
    {u"LANG_WIZARD_ADDED_MORE", u"Strings", u"Вы добавили слишком много фотографий, удалите $Count$."},
    {u"LANG_STYLE_SAVED", u"Strings", u"Новый стиль успешно сохранен."},
    {u"LANG_FILTER_SETUP", u"Strings", u"Настройки фильтра"},
    {u"LANG_SIZE", u"Strings", u"Размер"},
    {u"LANG_KB", u"Strings", u"Кб"},
    // The replace confirmation of our save dialogs (the platform dialog is not trusted to ask).
    {u"LANG_FILE_REPLACE", u"Strings", u"Файл уже существует. Заменить его?"},
    // A plain save over a project file that another program changed since it was opened or saved.
    {u"LANG_FILE_CHANGED", u"Strings", u"Файл был изменён другой программой. Перезаписать?"},
    // An autosave that could not write its recovery copy (told once per document); the reason follows.
    {u"LANG_AUTOSAVE_BAD", u"Strings", u"Не удалось записать копию для восстановления. Предыдущая копия сохранена."},
    // A help page or address that no program of the desktop opens; the address follows.
    {u"LANG_OPEN_NO_PROGRAM", u"Strings", u"Не найдена программа, которая может это открыть:"},
    // Photos of a document that are there but cannot be decoded (the missing ones are "not found").
    {u"LANG_FILE_NOT_READ", u"Strings", u"Файлы не удаётся прочитать: "},
    // What a screen reader says for the containers that have no caption of their own.
    {u"LANG_NAME_MENU", u"Strings", u"Меню"},
    {u"LANG_NAME_TOOLBAR", u"Strings", u"Панель инструментов"},
    {u"LANG_NAME_GALLERY_SPLIT", u"Strings", u"Галерея и проект"},
    {u"LANG_NAME_GALLERY", u"Strings", u"Галерея"},
    {u"LANG_NAME_PAGE", u"Strings", u"Страница проекта"},
    {u"LANG_NAME_STATUS", u"Strings", u"Строка состояния"},
    {u"LANG_NAME_GROUPS", u"Strings", u"Выбрать группу"},
    {u"LANG_NAME_TEMPLATES", u"Strings", u"Выбрать шаблон"},
    {u"LANG_NAME_PAGE_SETUP", u"Strings", u"Параметры страницы"},
    {u"LANG_BAD_CHECK_UPDATE", u"Version_30", u"Не получилось проверить обновление. Код ошибки"},
};

// The texts set by SetMsg, keyed by message key. It is a function-local static, so it is built on
// first use rather than at static initialization. While it is empty, every known key reads its
// built-in text.
QHash<QString, QString>& Current() {
  static QHash<QString, QString> Table;
  return Table;
}

// Linear scan comparing UTF-16 views, so no QString is built per entry. Returns null for a key
// that is not in the table; Msg, SetMsg and the table stay consistent only through this one
// lookup.
const TMessageEntry* Find(QStringView Key) {
  for (const TMessageEntry& E : Entries)
    if (Key == QStringView(E.Key)) return &E;
  return nullptr;
}

}  // namespace

// The span points at the static array and stays valid for the whole run.
std::span<const TMessageEntry> MessageEntries() { return Entries; }

// Looks in three places in turn: the text set by SetMsg, then the built-in text, then the key
// itself. For example, Msg(u"LANG_SIZE") with nothing set gives its built-in text, while a
// mistyped u"LANG_SIZ" gives "LANG_SIZ".
QString Msg(QStringView Key) {
  // constFind only reads the hash and never inserts. The key is converted because the hash is
  // keyed by QString.
  const auto It = Current().constFind(Key.toString());
  if (It != Current().constEnd()) return *It;
  const TMessageEntry* E = Find(Key);
  return E ? QString::fromUtf16(E->Default) : Key.toString();
}

void SetMsg(QStringView Key, const QString& Text) {
  // Only keys found in the table are stored, so Current never holds a key that Msg could not also
  // resolve from the table. A second call for the same key overwrites the first text.
  if (Find(Key)) Current().insert(Key.toString(), Text);
}

// Drops every stored text; from then on Msg answers from the built-in texts only.
void ResetMessages() { Current().clear(); }

QString MsgWith(QStringView Key, const QString& Value) {
  // Trimming removes blanks on both sides of the prefix before exactly one is added. For example,
  // "Проект: " with "Alpha" gives "Проект: Alpha", and a translated prefix without a trailing
  // blank gives the same spacing. An empty Value leaves a trailing blank.
  return Msg(Key).trimmed() + QLatin1Char(' ') + Value;
}

}  // namespace mozaro::app
