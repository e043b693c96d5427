/*
 * Turns the numbers a KIT register reports into short readable texts through three independent
 * lookups: exchange results, printer status and document type. They share no state and can be
 * called in any order. Each ends in a default, so a number without a case still yields a text. The
 * wording is looked up by tr() at the moment of the call, so the same number can read differently
 * once another translation is installed.
 */
#include "kittexts.h"

#include <QObject>

namespace KIT {

// The first argument of tr() is what shows when no translation is installed, so errorText(57) then
// gives "WrongSum"; the Russian argument only tells entries apart and is not shown. Both belong to
// the lookup key: changing a letter in either can detach the line from its entry in a translation
// file.
QString errorText(int code)
{
    switch (code) {
    // Success has a text too, so a caller must test the code itself and not whether the result is
    // empty.
    case 0:
        return QObject::tr("NoError", "Ошибок нет");
    case 1:
        return QObject::tr("WrongFormat", "Неверный формат команды");
    case 2:
        return QObject::tr("WrongState", "Данная команда требует другого состояния ФН");
    case 3:
        return QObject::tr("FiscalStorageError", "Отказ ФН");
    case 4:
        return QObject::tr("CryptoprocessorError", "Отказ криптографического сопроцессора ФН");
    case 5:
        return QObject::tr("FiscalStorageLifeTime", "Исчерпан срок эксплуатации ФН");
    case 6:
        return QObject::tr("ArchiveIsFull", "Архив ФН переполнен");
    case 7:
        return QObject::tr("WrongTime", "Дата и время операции не соответствуют логике работы ФН");
    case 8:
        return QObject::tr("NoData", "Запрошенные данные отсутствуют в архиве ФН");
    case 9:
        return QObject::tr("ParametersWrongFormat", "Параметры команды имеют правильный формат, но их значение не верно");
    // The numbers are not contiguous: 10 to 15, 17 and 19 have no case, so errorText(17) gives the
    // same text as errorText(1000).
    case 16:
        return QObject::tr("TLVDataExceeding", "Превышение размеров TLV данных");
    case 18:
        return QObject::tr("CryptoprocessorResourceExhausted", "Исчерпан ресурс криптографического сопроцессора");
    case 20:
        return QObject::tr("OFDResourceExhausted", "Исчерпан ресурс хранения документов для ОФД");
    case 21:
        return QObject::tr("WaitingTimeExceeded", "Превышено время ожидания передачи сообщения в ОФД");
    case 22:
        return QObject::tr("Session24", "Продолжительность смены более 24 часов");
    case 23:
        return QObject::tr("WrongTimeDifference", "Неверная разница во времени между двумя операциями");
    case 32:
        return QObject::tr("MessageCanNotBeAccepted", "Сообщение от ОФД не может быть принято");
    case 37:
        return QObject::tr("WrongCommand", "Неверная команда");
    case 38:
        return QObject::tr("UnknownCommand", "Неизвестная команда");
    case 39:
        return QObject::tr("WrongLength", "Неверная длина данных команды");
    case 40:
        return QObject::tr("WrongParametersFormat", "Неверный формат параметров команды");
    case 48:
        return QObject::tr("FiscalStorageNoConnect", "Нет связи с ФН");
    // This one concerns the date or time in the register, unlike 7, where an operation's time does
    // not fit the storage's logic, and 81, a wrong time value.
    case 49:
        return QObject::tr("WrongDateTime", "Неверные дата или время в ККТ");
    case 50:
        return QObject::tr("NotFullData", "Переданы не все необходимые данные");
    case 51:
        return QObject::tr("WrongRN", "Неверный регистрационный номер ККТ");
    case 52:
        return QObject::tr("AlreadyTransferred", "Данные уже были переданы");
    // The source text "HardwareError" also serves status 7 in printerStatusText(); the Russian
    // argument is what keeps the register's fault and the printer's apart for translation.
    case 53:
        return QObject::tr("HardwareError", "Аппаратная ошибка ККТ");
    case 54:
        return QObject::tr("WrongCalculationSign", "Неверный признак расчёта");
    case 55:
        return QObject::tr("WrongTax", "Указанный налог не может быть применён");
    case 56:
        return QObject::tr("DataForAhentOnly", "Данные предназначены только для платёжного агента");
    case 57:
        return QObject::tr("WrongSum", "Сумма расчёта не равна стоимости предметов расчёта");
    case 59:
        return QObject::tr("WrongTotalLength", "Превышена общая длина данных чека");
    case 60:
        return QObject::tr("WrongValueLength", "Неверная длина значения реквизита");
    case 61:
        return QObject::tr("ItemsCountLimit", "Превышено количество предметов расчёта в чеке");
    case 64:
        return QObject::tr("WrongStatePrinter", "Принтер ККТ в состоянии, не позволяющем печать");
    case 68:
        return QObject::tr("MoneyCountersNotInited", "Денежные счётчики не инициализированы");
    case 80:
        return QObject::tr("SavingSettingsError", "Ошибка сохранения настроек ККТ");
    case 81:
        return QObject::tr("WrongTimeValue", "Неверное значение времени");
    case 82:
        return QObject::tr("OtherCalculationSubject", "Предмет расчёта не совпадает с уже переданными");
    case 83:
        return QObject::tr("FewDataForAgent", "Недостаточно данных об агенте");
    // The source text has to differ from that of 57, or the two sum errors would read the same
    // without a translation.
    case 84:
        return QObject::tr("WrongSum2", "Неверная сумма расчёта");
    case 85:
        return QObject::tr("WrongCalculationSignCorrection", "Неверный признак расчёта в чеке коррекции");
    case 86:
        return QObject::tr("WrongDataForAgent", "Неверные данные об агенте");
    case 87:
        return QObject::tr("NoTaxMode", "Система налогообложения не задана при регистрации ККТ");
    case 88:
        return QObject::tr("WrongTaxForAgent", "Неверная система налогообложения для агента");
    case 89:
        return QObject::tr("WrongAgentType", "Тип агента не задан при регистрации ККТ");
    case 90:
        return QObject::tr("ItemNotAdd", "Предмет расчёта не добавлен в чек");
    // The source text names the state found, a closed receipt, while the Russian one names what
    // the command needs, an open receipt.
    case 91:
        return QObject::tr("CheckIsClosed", "Команда требует открытого чека");
    case 92:
        return QObject::tr("WrongStringFormatInArray", "Неверный формат строки в массиве");
    case 93:
        return QObject::tr("StringsCountLimit", "Превышено количество строк");
    case 96:
        return QObject::tr("WrongBlockFirmware", "Неверный блок прошивки");
    case 127:
        return QObject::tr("CommandNotExec", "Команда не может быть выполнена");
    case 224:
        return QObject::tr("NotSendedDocuments", "Есть документы, не переданные в ОФД");
    case 243:
        return QObject::tr("WrongRegistrationData", "Неверные регистрационные данные");
    case 244:
        return QObject::tr("NotActivatedFN", "ФН не активирован");
    case 245:
        return QObject::tr("ClosedFN", "ФН закрыт");
    // From 256 on the numbers no longer fit in one byte, so they cannot clash with a one-byte code
    // such as 245. They concern the reply: a wrong checksum, an empty or incomplete answer, an
    // answer that could not be parsed.
    case 256:
        return QObject::tr("WrongCRC", "Неверное контрольное число CRC");
    case 257:
        return QObject::tr("EmptyReply", "Пустой или неполный ответ от ККТ");
    case 258:
        return QObject::tr("ParseReplyError", "Ошибка при парсинге ответа");
    // The text does not contain the number, so a caller that wants an unlisted code to be
    // traceable has to write the number beside it.
    default:
        return QObject::tr("UnknownError", "Неизвестная ошибка");
    }
}

QString printerStatusText(int status)
{
    switch (status) {
    // Zero covers two things at once: the printer is in order and paper is present.
    case 0:
        return QObject::tr("OK", "Корректный статус, бумага присутствует в принтере");
    case 1:
        return QObject::tr("NoDevice", "Принтер не подключен");
    case 2:
        return QObject::tr("NoPaper", "Бумага отсутствует в принтере");
    case 3:
        return QObject::tr("PaperJammed", "Замятие бумаги");
    // Status 4 has no case and reads as an unknown state.
    case 5:
        return QObject::tr("OpenBox", "Крышка принтера открыта");
    case 6:
        return QObject::tr("CutterError", "Ошибка отрезчика принтера");
    case 7:
        return QObject::tr("HardwareError", "Аппаратная ошибка принтера");
    default:
        return QObject::tr("Unknown", "Неизвестное состояние принтера");
    }
}

// The type is compared as a whole number and not as bit flags, although 0x01, 0x02, 0x04, 0x08 and
// 0x10 have a single bit each. 0x14 is a correction receipt, not 0x10 combined with 0x04; a mask
// test would mistake it for an ordinary receipt.
QString documentTypeText(int type)
{
    switch (type) {
    case 0x00:
        return QObject::tr("No opened document", "Нет открытого документа");
    case 0x01:
        return QObject::tr("Registration KKT report", "Отчѐт о регистрации ККТ");
    case 0x02:
        return QObject::tr("Open session report", "Отчѐт об открытии смены");
    case 0x04:
        return QObject::tr("Receipt", "Кассовый чек");
    case 0x08:
        return QObject::tr("Close session report", "Отчѐт о закрытии смены");
    case 0x10:
        return QObject::tr("Clode fiscal mode report", "Отчѐт о закрытии фискального режима");
    // 0x12 and 0x13 both report changed registration data; 0x12 is the one caused by replacing the
    // fiscal storage.
    case 0x12:
        return QObject::tr("Change registration KKT because change FN",
                           "Отчет об изменении параметров регистрации ККТ в связи с заменой ФН");
    case 0x13:
        return QObject::tr("Change registration KKT", "Отчет об изменении параметров регистрации ККТ");
    case 0x14:
        return QObject::tr("Receipt correction", "Кассовый чек коррекции");
    case 0x17:
        return QObject::tr("Sync data with OFT report", "Отчет о текущем состоянии расчетов");
    // Gaps in the list, such as 0x03, 0x11 or 0x15, land here too.
    default:
        return QObject::tr("Unknown document", "Неизвестный документ");
    }
}

} // namespace KIT
