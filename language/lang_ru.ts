<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru" sourcelanguage="en">
<context>
    <name>AbstractPaymentFieldView</name>
    <message>
        <source>At most %1</source>
        <translation>Не больше %1</translation>
    </message>
    <message numerus="yes">
        <source>At most %n characters</source>
        <translation>
            <numerusform>Не больше %n знака</numerusform>
            <numerusform>Не больше %n знаков</numerusform>
            <numerusform>Не больше %n знаков</numerusform>
        </translation>
    </message>
    <message>
        <source>Digits only</source>
        <translation>Только цифры</translation>
    </message>
</context>
<context>
    <name>AbstractPaymentProcess</name>
    <message>
        <source>Payment was not stored</source>
        <translation>Платёж не сохранён</translation>
    </message>
    <message>
        <source>Payment is being sent</source>
        <translation>Платёж отправляется</translation>
    </message>
    <message>
        <source>The gateway has not confirmed payment No. %1 yet. It is stored and will be sent when the gateway answers; its state is shown in today&apos;s payments.</source>
        <translation>Шлюз ещё не подтвердил платёж №&#xa0;%1. Платёж сохранён и будет отправлен, когда шлюз ответит; его состояние видно в списке «Платежи за сегодня».</translation>
    </message>
    <message>
        <source>Do not take this payment again.</source>
        <translation>Не принимайте этот платёж повторно.</translation>
    </message>
    <message>
        <source>The dealer&apos;s balance could not be read from the database: the payment is not taken.</source>
        <translation>Не удалось прочитать из базы данных баланс дилера: платёж не принят.</translation>
    </message>
    <message>
        <source>Payment held back</source>
        <translation>Платёж задержан</translation>
    </message>
    <message>
        <source>Payment No. %1 is stored. %2</source>
        <translation>Платёж № %1 сохранён. %2</translation>
    </message>
</context>
<context>
    <name>AuthorizationProcess</name>
    <message>
        <source>Server is not responding</source>
        <translation>Сервер не отвечает</translation>
    </message>
    <message>
        <source>Sing in error</source>
        <translation>Ошибка входа</translation>
    </message>
    <message>
        <source>Private key not found in %1</source>
        <translation>Закрытый ключ не найден: %1</translation>
    </message>
    <message>
        <source>User not found or private key not valid. </source>
        <translation>Пользователь не найден или закрытый ключ недействителен. </translation>
    </message>
    <message>
        <source>This user already exists</source>
        <translation>Такой пользователь уже зарегистрирован</translation>
    </message>
    <message>
        <source>Error create a new user</source>
        <translation>Не удалось зарегистрировать нового пользователя</translation>
    </message>
    <message>
        <source>The program component &quot;%1&quot; could not be loaded</source>
        <translation>Не удалось загрузить компонент программы «%1»</translation>
    </message>
    <message>
        <source>The gateway asked for a one-time password, and it was not entered while the sign-in waited. Enter the password the gateway sent, then sign in again.</source>
        <translation>Шлюз запросил одноразовый пароль, но его не ввели, пока вход ждал ответа. Введите пароль, который прислал шлюз, и войдите снова.</translation>
    </message>
</context>
<context>
    <name>BalanceWidget</name>
    <message>
        <source>Available</source>
        <translation>Доступно</translation>
    </message>
    <message>
        <source>In cash box</source>
        <translation>В кассе</translation>
    </message>
    <message>
        <source>Hide the amounts</source>
        <translation>Скрыть суммы</translation>
    </message>
    <message>
        <source>Show the amounts</source>
        <translation>Показать суммы</translation>
    </message>
    <message>
        <source>Open cash box operations</source>
        <translation>Открыть кассовые операции</translation>
    </message>
</context>
<context>
    <name>BaseWidget</name>
    <message>
        <source>Help</source>
        <translation>Справка</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Please wait...</source>
        <translation>Подождите...</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Назад</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Далее</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
</context>
<context>
    <name>CashBoxOperations</name>
    <message>
        <source>Cash box</source>
        <translation>Касса</translation>
    </message>
    <message>
        <source>Cash-in</source>
        <translation>Внесение</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>Сумма</translation>
    </message>
    <message>
        <source>Brought by (name)</source>
        <translation>Кто внёс (ФИО)</translation>
    </message>
    <message>
        <source>Register cash-in</source>
        <translation>Провести внесение</translation>
    </message>
    <message>
        <source>Encashment</source>
        <translation>Инкассация</translation>
    </message>
    <message>
        <source>Taken by (name)</source>
        <translation>Кто забрал (ФИО)</translation>
    </message>
    <message>
        <source>Confirm encashment</source>
        <translation>Подтвердить инкассацию</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Cash flow report</source>
        <translation>Отчёт о движении наличных</translation>
    </message>
    <message>
        <source>Print period report</source>
        <translation>Напечатать отчёт за период</translation>
    </message>
    <message>
        <source>In the cash box: %1</source>
        <translation>В кассе: %1</translation>
    </message>
    <message>
        <source>Open period since %1</source>
        <translation>Открытый период с %1</translation>
    </message>
    <message>
        <source>Open period</source>
        <translation>Открытый период</translation>
    </message>
    <message>
        <source> (after encashment No. %1)</source>
        <translation> (после инкассации № %1)</translation>
    </message>
    <message>
        <source>%1: %2 for %3</source>
        <translation>%1: %2 на сумму %3</translation>
    </message>
    <message>
        <source>No cash movements of yours in this period</source>
        <translation>За этот период у вас нет движения наличных</translation>
    </message>
    <message>
        <source>Commission: %1</source>
        <translation>Комиссия: %1</translation>
    </message>
    <message>
        <source>Other operators: %1</source>
        <translation>Другие операторы: %1</translation>
    </message>
    <message>
        <source>Take all the cash, %1, out of the box?</source>
        <translation>Изъять из кассы все наличные, %1?</translation>
    </message>
    <message>
        <source>Cash-in No. %1 stored</source>
        <translation>Внесение №&#xa0;%1 сохранено</translation>
    </message>
    <message>
        <source>Encashment No. %1 stored</source>
        <translation>Инкассация №&#xa0;%1 сохранена</translation>
    </message>
    <message>
        <source>The database is not available</source>
        <translation>База данных недоступна</translation>
    </message>
    <message>
        <source>Whether cash in the box is owed to pay-outs paid by the gateway could not be read from the database.</source>
        <translation>Не удалось прочитать из базы данных, причитаются ли наличные в кассе выплатам, проведённым шлюзом.</translation>
    </message>
    <message>
        <source>Owed to pay-outs paid by the gateway and not handed out yet: %1 (%2).</source>
        <translation>Причитается по выплатам, проведённым шлюзом и ещё не выданным: %1 (%2).</translation>
    </message>
    <message>
        <source>The box lacks %1 for them: cash in before handing them out.</source>
        <translation>Для них в кассе не хватает %1: оформите внесение, прежде чем выдавать их.</translation>
    </message>
    <message>
        <source>In the cash box: could not be read from the database</source>
        <translation>В кассе: не удалось прочитать из базы данных</translation>
    </message>
    <message>
        <source>Take all the cash out of the box? How much it holds could not be read from the database.</source>
        <translation>Изъять из кассы все наличные? Сколько в ней денег, не удалось прочитать из базы данных.</translation>
    </message>
    <message>
        <source>May be owed to pay-outs sent and not confirmed by the gateway yet: %1 (%2).</source>
        <translation>Возможно, причитается по выплатам, отправленным и ещё не подтверждённым шлюзом: %1 (%2).</translation>
    </message>
    <message>
        <source>After the encashment they can be handed out only once that cash has been brought in again.</source>
        <translation>После инкассации их можно будет выдать, только когда эти наличные снова внесут в кассу.</translation>
    </message>
    <message>
        <source>The report is not printed: how much cash the box holds could not be read from the database.</source>
        <translation>Отчёт не напечатан: не удалось прочитать из базы данных, сколько денег в кассе.</translation>
    </message>
    <message>
        <source>The cash movements of this period could not be read from the database</source>
        <translation>Не удалось прочитать из базы данных движение наличных за этот период</translation>
    </message>
    <message>
        <source>Cash-in No. %1 is stored, but its slip is not printed: the cash-in could not be read from the database.</source>
        <translation>Внесение №&#xa0;%1 сохранено, но его квитанция не напечатана: не удалось прочитать внесение из базы данных.</translation>
    </message>
    <message>
        <source>Encashment No. %1 is stored, but its report is not printed: the cash movements of its period could not be read from the database.</source>
        <translation>Инкассация №&#xa0;%1 сохранена, но её отчёт не напечатан: не удалось прочитать из базы данных движение наличных за её период.</translation>
    </message>
    <message>
        <source>The report is not printed: the cash movements of this period could not be read from the database.</source>
        <translation>Отчёт не напечатан: не удалось прочитать из базы данных движение наличных за этот период.</translation>
    </message>
</context>
<context>
    <name>CashDocuments</name>
    <message>
        <source>Cash-in</source>
        <translation>Внесение</translation>
    </message>
    <message>
        <source>Encashment</source>
        <translation>Инкассация</translation>
    </message>
    <message>
        <source>Cash box report</source>
        <translation>Кассовый отчёт</translation>
    </message>
    <message>
        <source>CASH-IN No. %1</source>
        <translation>ВНЕСЕНИЕ № %1</translation>
    </message>
    <message>
        <source>Brought by: %1</source>
        <translation>Внёс: %1</translation>
    </message>
    <message>
        <source>Operator: %1</source>
        <translation>Оператор: %1</translation>
    </message>
    <message>
        <source>Amount: %1</source>
        <translation>Сумма: %1</translation>
    </message>
    <message>
        <source>ENCASHMENT No. %1</source>
        <translation>ИНКАССАЦИЯ № %1</translation>
    </message>
    <message>
        <source>Taken by: %1</source>
        <translation>Инкассатор: %1</translation>
    </message>
    <message>
        <source>CASH BOX REPORT</source>
        <translation>КАССОВЫЙ ОТЧЁТ</translation>
    </message>
    <message>
        <source>Period from: %1</source>
        <translation>Период с: %1</translation>
    </message>
    <message>
        <source>Operator %1:</source>
        <translation>Оператор %1:</translation>
    </message>
    <message>
        <source>Commission: %1</source>
        <translation>Комиссия: %1</translation>
    </message>
    <message>
        <source>Other operators: %1</source>
        <translation>Другие операторы: %1</translation>
    </message>
    <message>
        <source>Payments No.: %1 - %2</source>
        <translation>Платежи №: %1 - %2</translation>
    </message>
    <message>
        <source>Cash-ins No.: %1 - %2</source>
        <translation>Внесения №: %1 - %2</translation>
    </message>
    <message>
        <source>Amount taken: %1</source>
        <translation>Изъято: %1</translation>
    </message>
    <message>
        <source>In the cash box: %1</source>
        <translation>В кассе: %1</translation>
    </message>
</context>
<context>
    <name>CashHandler</name>
    <message>
        <source>The database is not available</source>
        <translation>База данных недоступна</translation>
    </message>
    <message>
        <source>The cash-in amount must be above zero</source>
        <translation>Сумма внесения должна быть больше нуля</translation>
    </message>
    <message>
        <source>Enter the name of the person who brings the cash</source>
        <translation>Укажите ФИО того, кто вносит наличные</translation>
    </message>
    <message>
        <source>The cash-in could not be stored</source>
        <translation>Не удалось сохранить внесение</translation>
    </message>
    <message>
        <source>Enter the name of the person who takes the cash</source>
        <translation>Укажите ФИО того, кто забирает наличные</translation>
    </message>
    <message>
        <source>The encashment could not be stored</source>
        <translation>Не удалось сохранить инкассацию</translation>
    </message>
</context>
<context>
    <name>CheckOrdalis</name>
    <message>
        <source>Enter last name</source>
        <translation>Введите фамилию</translation>
    </message>
    <message>
        <source>Enter first name</source>
        <translation>Введите имя</translation>
    </message>
    <message>
        <source>Enter middle name</source>
        <translation>Введите отчество</translation>
    </message>
    <message>
        <source>Enter date of birth</source>
        <translation>Введите дату рождения</translation>
    </message>
    <message>
        <source>Enter passport serial and number</source>
        <translation>Введите серию и номер паспорта</translation>
    </message>
    <message>
        <source>Check client</source>
        <translation>Проверка клиента</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>Проверить</translation>
    </message>
    <message>
        <source>&lt;b&gt;Checking result&lt;/b&gt;&lt;br&gt;&lt;br&gt;</source>
        <translation>&lt;b&gt;Результат проверки&lt;/b&gt;&lt;br&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>Passport is &lt;b&gt;NOT&lt;/b&gt; valid&lt;br&gt;&lt;br&gt;</source>
        <translation>Паспорт &lt;b&gt;НЕДЕЙСТВИТЕЛЕН&lt;/b&gt;&lt;br&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>Passport is valid&lt;br&gt;&lt;br&gt;</source>
        <translation>Паспорт действителен&lt;br&gt;&lt;br&gt;</translation>
    </message>
    <message>
        <source>Customer is not found in the database of bankrupts</source>
        <translation>Клиент не найден в базе банкротов</translation>
    </message>
    <message>
        <source>List of bankrupts:&lt;br&gt;</source>
        <translation>Список банкротов:&lt;br&gt;</translation>
    </message>
    <message>
        <source>%1  %2  INN: %3  Snils: %4 Date: %5&lt;br&gt;</source>
        <translation>%1  %2  ИНН: %3  СНИЛС: %4 Дата: %5&lt;br&gt;</translation>
    </message>
    <message>
        <source>Checking result</source>
        <translation>Результат проверки</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Далее</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Назад</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Пропустить</translation>
    </message>
</context>
<context>
    <name>CheckVelmont</name>
    <message>
        <source>Proceed</source>
        <translation>Продолжить</translation>
    </message>
    <message>
        <source>Not valid account</source>
        <translation>Неверный номер счёта</translation>
    </message>
    <message>
        <source>Provider not found</source>
        <translation>Поставщик не найден</translation>
    </message>
    <message>
        <source>Account check error</source>
        <translation>Ошибка проверки счёта</translation>
    </message>
    <message>
        <source>Response waiting timeout</source>
        <translation>Истекло время ожидания ответа</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
</context>
<context>
    <name>CheckVersionProcess</name>
    <message>
        <source>Program update</source>
        <translation>Обновление программы</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Checking for new version</source>
        <translation>Проверка наличия новой версии</translation>
    </message>
    <message>
        <source>Download error</source>
        <translation>Ошибка загрузки</translation>
    </message>
    <message>
        <source>Invalid versions format</source>
        <translation>Неверный формат списка версий</translation>
    </message>
    <message>
        <source>To proceed working with program&lt;br&gt;you need to download new version %1&lt;br&gt;%2&lt;br&gt;change log %3</source>
        <translation>Чтобы продолжить работу с программой,&lt;br&gt;загрузите новую версию %1&lt;br&gt;%2&lt;br&gt;список изменений %3</translation>
    </message>
    <message>
        <source>New version %1 of program is available&lt;br&gt;%2&lt;br&gt;change log %3</source>
        <translation>Доступна новая версия программы %1&lt;br&gt;%2&lt;br&gt;список изменений %3</translation>
    </message>
    <message>
        <source>Proceed</source>
        <translation>Продолжить</translation>
    </message>
    <message>
        <source>Operation timeout error</source>
        <translation>Истекло время ожидания операции</translation>
    </message>
    <message>
        <source>The update address is not set in the settings</source>
        <translation>Адрес обновлений не задан в настройках</translation>
    </message>
    <message>
        <source>The server&apos;s address is not a web address</source>
        <translation>Адрес сервера не является веб-адресом</translation>
    </message>
</context>
<context>
    <name>CloseQuestion</name>
    <message>
        <source>Close without waiting for the answer? What was typed is lost and has to be typed again.</source>
        <translation>Закрыть, не дождавшись ответа? Всё введённое пропадёт, и его придётся вводить заново.</translation>
    </message>
    <message>
        <source>Keep waiting</source>
        <translation>Ждать ответа</translation>
    </message>
    <message>
        <source>Close without waiting</source>
        <translation>Закрыть, не дожидаясь</translation>
    </message>
</context>
<context>
    <name>CommissionCalculatorView</name>
    <message>
        <source>Amount with commission</source>
        <translation>Сумма с комиссией</translation>
    </message>
    <message>
        <source>Amount to pay</source>
        <translation>Сумма к зачислению</translation>
    </message>
    <message>
        <source>Commission: %1</source>
        <translation>Комиссия: %1</translation>
    </message>
    <message>
        <source>Commission: —</source>
        <translation>Комиссия: —</translation>
    </message>
</context>
<context>
    <name>CopyCheckConfirm</name>
    <message>
        <source>Receipt copy</source>
        <translation>Копия чека</translation>
    </message>
    <message>
        <source>Fiscal receipt</source>
        <translation>Фискальный чек</translation>
    </message>
    <message>
        <source>Plain copy</source>
        <translation>Простая копия</translation>
    </message>
    <message>
        <source>Print the copy of the receipt of payment No. %1 as a fiscal receipt on the fiscal register, or as a plain copy?</source>
        <translation>Напечатать копию чека платежа №&#xa0;%1 как фискальный чек на фискальном регистраторе или как простую копию?</translation>
    </message>
</context>
<context>
    <name>CreateMoneyTransfer</name>
    <message>
        <source>Comment</source>
        <translation>Комментарий</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Далее</translation>
    </message>
    <message>
        <source>Money transfer</source>
        <translation>Денежный перевод</translation>
    </message>
    <message>
        <source>Accept</source>
        <translation>Принять</translation>
    </message>
    <message>
        <source>Enter transfer sum</source>
        <translation>Введите сумму перевода</translation>
    </message>
    <message>
        <source>Print precheck</source>
        <translation>Печать предчека</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Готово</translation>
    </message>
    <message>
        <source>Print receipt</source>
        <translation>Напечатать чек</translation>
    </message>
    <message>
        <source>Money transfer created</source>
        <translation>Перевод создан</translation>
    </message>
</context>
<context>
    <name>DealScheme</name>
    <message>
        <source>Proceed</source>
        <translation>Продолжить</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Назад</translation>
    </message>
    <message>
        <source>Enter amount</source>
        <translation>Введите сумму</translation>
    </message>
    <message>
        <source>Check input data</source>
        <translation>Проверьте введённые данные</translation>
    </message>
    <message>
        <source>Рayment %1 rub</source>
        <translation>Оплата %1 руб.</translation>
    </message>
    <message>
        <source>Pay</source>
        <translation>Оплатить</translation>
    </message>
    <message>
        <source>Deal amount</source>
        <translation>Сумма сделки</translation>
    </message>
    <message>
        <source>Print precheck</source>
        <translation>Печать предчека</translation>
    </message>
    <message>
        <source>Processing of payment...</source>
        <translation>Проведение платежа...</translation>
    </message>
    <message>
        <source>Payment in process. Please, wait</source>
        <translation>Платёж проводится. Подождите, пожалуйста</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
</context>
<context>
    <name>DefaultMainForm</name>
    <message>
        <source>Bank Transfer</source>
        <translation>Банковский перевод</translation>
    </message>
    <message>
        <source>Payment</source>
        <translation>Оплата</translation>
    </message>
    <message>
        <source>Send Money</source>
        <translation>Отправить перевод</translation>
    </message>
    <message>
        <source>Grant Money</source>
        <translation>Выплатить перевод</translation>
    </message>
    <message>
        <source>Card Transfer</source>
        <translation>Перевод на карту</translation>
    </message>
    <message>
        <source>Identification</source>
        <translation>Идентификация</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Все</translation>
    </message>
    <message>
        <source>Return to main screen</source>
        <translation>На главный экран</translation>
    </message>
    <message>
        <source>Оплата</source>
        <translation>Оплата</translation>
    </message>
    <message>
        <source>Cash box is empty</source>
        <translation>Касса пуста</translation>
    </message>
    <message>
        <source>The cash box is empty: cash in first (Ctrl+0)</source>
        <translation>В кассе нет денег: сначала внесите наличные (Ctrl+0)</translation>
    </message>
    <message>
        <source>Cash box not read</source>
        <translation>Касса не прочитана</translation>
    </message>
    <message>
        <source>How much cash the box holds could not be read from the database</source>
        <translation>Не удалось прочитать из базы данных, сколько денег в кассе</translation>
    </message>
</context>
<context>
    <name>DefaultPaymentScheme</name>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>repeat payment %1</source>
        <translation>повтор платежа %1</translation>
    </message>
    <message>
        <source>Response waiting timeout</source>
        <translation>Истекло время ожидания ответа</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Payment was not stored</source>
        <translation>Платёж не сохранён</translation>
    </message>
    <message>
        <source>Print precheck</source>
        <translation>Печать предчека</translation>
    </message>
    <message>
        <source>Pay</source>
        <translation>Оплатить</translation>
    </message>
    <message>
        <source>Check</source>
        <translation>Проверить</translation>
    </message>
    <message>
        <source>Correct</source>
        <translation>Исправить</translation>
    </message>
</context>
<context>
    <name>DeviceCore::PrinterDevice</name>
    <message>
        <source>Connection with printer established</source>
        <translation>Связь с принтером установлена</translation>
    </message>
    <message>
        <source>No connection with printer</source>
        <translation>Нет связи с принтером</translation>
    </message>
    <message>
        <source>Printer cover is open</source>
        <translation>Открыта крышка принтера</translation>
    </message>
    <message>
        <source>Mechanical error</source>
        <translation>Механическая ошибка</translation>
    </message>
    <message>
        <source>Cutter error</source>
        <translation>Ошибка отрезчика</translation>
    </message>
    <message>
        <source>Printer overheat</source>
        <translation>Перегрев принтера</translation>
    </message>
    <message>
        <source>flash memory error</source>
        <translation>ошибка флеш-памяти</translation>
    </message>
    <message>
        <source>Firmware error</source>
        <translation>Ошибка микропрограммы</translation>
    </message>
    <message>
        <source>Memory error</source>
        <translation>Ошибка памяти</translation>
    </message>
    <message>
        <source>Power error</source>
        <translation>Ошибка питания</translation>
    </message>
    <message>
        <source>Check paper OK</source>
        <translation>Чековая лента в норме</translation>
    </message>
    <message>
        <source>Check paper ends</source>
        <translation>Чековая лента заканчивается</translation>
    </message>
    <message>
        <source>Check paper is over</source>
        <translation>Чековая лента закончилась</translation>
    </message>
    <message>
        <source>Check paper jam</source>
        <translation>Замятие чековой ленты</translation>
    </message>
    <message>
        <source>Session is opened</source>
        <translation>Смена открыта</translation>
    </message>
    <message>
        <source>Session closed</source>
        <translation>Смена закрыта</translation>
    </message>
    <message>
        <source>Check is opened</source>
        <translation>Чек открыт</translation>
    </message>
    <message>
        <source>Check closed</source>
        <translation>Чек закрыт</translation>
    </message>
    <message>
        <source>No error</source>
        <translation>Ошибок нет</translation>
    </message>
    <message>
        <source>Check is closed, operation impossible</source>
        <translation>Чек закрыт, операция невозможна</translation>
    </message>
    <message>
        <source>Check is opened, operation impossible</source>
        <translation>Чек открыт, операция невозможна</translation>
    </message>
    <message>
        <source>Paper end</source>
        <translation>Закончилась бумага</translation>
    </message>
    <message>
        <source>Session exceeds 24 hours</source>
        <translation>Смена превысила 24 часа</translation>
    </message>
    <message>
        <source>Session is opened, operation impossible</source>
        <translation>Смена открыта, операция невозможна</translation>
    </message>
    <message>
        <source>Session is closed, operation impossible</source>
        <translation>Смена закрыта, операция невозможна</translation>
    </message>
    <message>
        <source>Check isn&apos;t payed or payed not completely</source>
        <translation>Чек не оплачен или оплачен не полностью</translation>
    </message>
    <message>
        <source>Not supported in current cash register mode</source>
        <translation>Не поддерживается в текущем режиме ККТ</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Неизвестная ошибка</translation>
    </message>
    <message>
        <source>Printer is off line</source>
        <translation>Принтер в режиме офлайн</translation>
    </message>
</context>
<context>
    <name>DisposableCodeResultCode</name>
    <message>
        <source>A one-time password has been sent</source>
        <translation>Одноразовый пароль отправлен</translation>
    </message>
    <message>
        <source>No phone number is registered for the one-time password</source>
        <translation>Для одноразового пароля не зарегистрирован номер телефона</translation>
    </message>
    <message>
        <source>Too many one-time password requests</source>
        <translation>Слишком много запросов одноразового пароля</translation>
    </message>
    <message>
        <source>The one-time password could not be requested</source>
        <translation>Не удалось запросить одноразовый пароль</translation>
    </message>
    <message>
        <source>Unknown one-time password error</source>
        <translation>Неизвестная ошибка одноразового пароля</translation>
    </message>
</context>
<context>
    <name>DisposableCodeWindow</name>
    <message>
        <source>Ok</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Пароль</translation>
    </message>
    <message>
        <source>Send password again</source>
        <translation>Отправить пароль ещё раз</translation>
    </message>
    <message>
        <source>Enter the one-time password sent to your phone</source>
        <translation>Введите одноразовый пароль, отправленный на ваш телефон</translation>
    </message>
    <message>
        <source>The gateway did not accept the password typed. Type the password from the message again.</source>
        <translation>Шлюз не принял набранный пароль. Наберите пароль из сообщения ещё раз.</translation>
    </message>
</context>
<context>
    <name>DoubleSpinBoxFieldsView</name>
    <message>
        <source>Enter an amount from %1 to %2</source>
        <translation>Введите сумму от %1 до %2</translation>
    </message>
</context>
<context>
    <name>DravikScheme</name>
    <message>
        <source>Not valid account</source>
        <translation>Неверный номер счёта</translation>
    </message>
    <message>
        <source>Account check error</source>
        <translation>Ошибка проверки счёта</translation>
    </message>
    <message>
        <source>Response waiting timeout</source>
        <translation>Истекло время ожидания ответа</translation>
    </message>
</context>
<context>
    <name>DuePrint</name>
    <message>
        <source>Print the return check</source>
        <translation>Напечатать чек возврата</translation>
    </message>
    <message>
        <source>Print the cash-out order</source>
        <translation>Напечатать расходный ордер</translation>
    </message>
    <message>
        <source>Print the receipt</source>
        <translation>Напечатать чек</translation>
    </message>
    <message>
        <source>The receipt stays due: open payment No. %1 in today&apos;s payments or in the notice above them and press &quot;%2&quot;; the button is there once the gateway has made the payment.</source>
        <translation>Программа помнит, что этот чек нужно напечатать: откройте платёж №&#xa0;%1 в списке «Платежи за сегодня» или в надписи над ним и нажмите «%2»; кнопка появляется, как только шлюз проведёт платёж.</translation>
    </message>
    <message>
        <source>The return check stays due: open payment No. %1 in today&apos;s payments or in the notice above them and press &quot;%2&quot;.</source>
        <translation>Программа помнит, что этот чек возврата нужно напечатать: откройте платёж №&#xa0;%1 в списке «Платежи за сегодня» или в надписи над ним и нажмите «%2».</translation>
    </message>
    <message>
        <source>The cash-out order stays due: open pay-out No. %1 in today&apos;s payments or in the notice above them, press &quot;%2&quot; and have the recipient sign it.</source>
        <translation>Программа помнит, что этот расходный ордер нужно напечатать: откройте выплату №&#xa0;%1 в списке «Платежи за сегодня» или в надписи над ним, нажмите «%2» и дайте получателю подписать ордер.</translation>
    </message>
    <message>
        <source>The receipt stays due: open the payment in today&apos;s payments or in the notice above them and press &quot;%1&quot;; the button is there once the gateway has made the payment.</source>
        <translation>Программа помнит, что чек нужно напечатать: откройте платёж в списке «Платежи за сегодня» или в надписи над ним и нажмите «%1»; кнопка появляется, как только шлюз проведёт платёж.</translation>
    </message>
</context>
<context>
    <name>ElectrocityScheme</name>
    <message>
        <source>Check</source>
        <translation>Проверить</translation>
    </message>
    <message>
        <source>Pay</source>
        <translation>Оплатить</translation>
    </message>
    <message>
        <source>The token will be in the payment&apos;s details once the sale is registered.</source>
        <translation>Токен появится в подробностях платежа, когда продажа будет зарегистрирована.</translation>
    </message>
</context>
<context>
    <name>EnspScheme</name>
    <message>
        <source>&quot;%1&quot; does not fit &quot;%2&quot;: compare both with the bill</source>
        <translation>«%1» не подходит к полю «%2»: сверьте оба значения с квитанцией</translation>
    </message>
    <message>
        <source>Waits for &quot;%1&quot;</source>
        <translation>Ждёт поля «%1»</translation>
    </message>
</context>
<context>
    <name>FaRegister</name>
    <message>
        <source>KKT state: error=&apos;%1&apos; factoryNumber=%2 date/time=&apos;%3&apos; fatalErrors=%4 FNPresent=%5 FNInFiscalMode=%6 printerStatus=&apos;%7&apos;</source>
        <translation>Состояние ККТ: ошибка=&apos;%1&apos; заводской номер=%2 дата/время=&apos;%3&apos; фатальные ошибки=%4 ФН установлен=%5 ФН в фискальном режиме=%6 состояние принтера=&apos;%7&apos;</translation>
    </message>
    <message>
        <source>Fiscal storage status: error=&apos;%1&apos; currentDocument=&apos;%2&apos; sessionIsOpen=%3</source>
        <translation>Состояние ФН: ошибка=&apos;%1&apos; текущий документ=&apos;%2&apos; смена открыта=%3</translation>
    </message>
    <message>
        <source>Error create KKT receipt</source>
        <comment>ошибка формирования чека</comment>
        <translation>Ошибка формирования чека</translation>
    </message>
</context>
<context>
    <name>FavoriteProvidersWidget</name>
    <message>
        <source>Frequently used</source>
        <translation>Часто используемые</translation>
    </message>
    <message>
        <source>Providers you pay most often will appear here</source>
        <translation>Здесь появятся поставщики, которым вы платите чаще всего</translation>
    </message>
</context>
<context>
    <name>Field</name>
    <message>
        <source>Fill in the field &quot;%1&quot;</source>
        <translation>Заполните поле «%1»</translation>
    </message>
    <message>
        <source>The field &quot;%1&quot; needs at least %2 characters</source>
        <translation>В поле «%1» нужно не меньше %2 знаков</translation>
    </message>
    <message>
        <source>The field &quot;%1&quot; takes at most %2 characters</source>
        <translation>В поле «%1» можно ввести не больше %2 знаков</translation>
    </message>
    <message>
        <source>The field &quot;%1&quot; takes digits only</source>
        <translation>В поле «%1» можно вводить только цифры</translation>
    </message>
    <message>
        <source>Choose a value of the field &quot;%1&quot; from the list</source>
        <translation>Выберите значение поля «%1» из списка</translation>
    </message>
    <message>
        <source>The value of the field &quot;%1&quot; is not valid</source>
        <translation>Значение поля «%1» введено неверно</translation>
    </message>
    <message>
        <source>The field &quot;%1&quot; takes an amount</source>
        <translation>В поле «%1» нужна сумма</translation>
    </message>
    <message>
        <source>The field &quot;%1&quot; takes at most %2</source>
        <translation>В поле «%1» можно ввести не больше %2</translation>
    </message>
</context>
<context>
    <name>FiscalCheckKeeper</name>
    <message>
        <source>another fiscal check is being printed</source>
        <translation>печатается другой фискальный чек</translation>
    </message>
    <message>
        <source>the fiscal register could not close the check</source>
        <translation>фискальный регистратор не смог закрыть чек</translation>
    </message>
    <message>
        <source>the fiscal register could not register the return</source>
        <translation>фискальный регистратор не смог зарегистрировать возврат</translation>
    </message>
    <message>
        <source>the fiscal check could not be stored with the payment before its close</source>
        <translation>фискальный чек не удалось сохранить с платежом до его закрытия</translation>
    </message>
    <message>
        <source>the fiscal check could not be stored with the payment before its print</source>
        <translation>фискальный чек не удалось сохранить с платежом до начала его печати</translation>
    </message>
    <message>
        <source>The fiscal check of payment %1 was issued but could not be recorded with the payment: do not register the payment on the fiscal register again.</source>
        <translation>Фискальный чек платежа %1 пробит, но не записан к платежу: не регистрируйте этот платёж на фискальном регистраторе повторно.</translation>
    </message>
    <message>
        <source>The fiscal check of payment No. %1 may have been issued: the fiscal register did not confirm it. If the register printed it, give it to the customer. Before its next document the register is asked again, and you are told whether the check was issued.</source>
        <translation>Фискальный чек платежа №&#xa0;%1, возможно, пробит: фискальный регистратор этого не подтвердил. Если регистратор напечатал чек, отдайте его клиенту. Перед следующим документом программа спросит регистратор снова и сообщит, пробит ли чек.</translation>
    </message>
    <message>
        <source>The return check of payment No. %1 may have been issued: the fiscal register did not confirm it. If the register printed it, give it to the customer. Before its next document the register is asked again, and you are told whether the check was issued.</source>
        <translation>Чек возврата по платежу №&#xa0;%1, возможно, пробит: фискальный регистратор этого не подтвердил. Если регистратор напечатал чек, отдайте его клиенту. Перед следующим документом программа спросит регистратор снова и сообщит, пробит ли чек.</translation>
    </message>
    <message>
        <source>the fiscal checks kept with their payments could not be read</source>
        <translation>не удалось прочитать фискальные чеки, сохранённые с платежами</translation>
    </message>
    <message>
        <source>the fiscal register has not told whether the fiscal check of payment No. %1 was issued</source>
        <translation>фискальный регистратор не сообщил, пробит ли фискальный чек платежа №&#xa0;%1</translation>
    </message>
    <message>
        <source>the fiscal register has not told whether the return check of payment No. %1 was issued</source>
        <translation>фискальный регистратор не сообщил, пробит ли чек возврата по платежу №&#xa0;%1</translation>
    </message>
    <message>
        <source>whether the fiscal check of payment No. %1 was issued could not be stored with the payment</source>
        <translation>не удалось сохранить с платежом, пробит ли фискальный чек платежа №&#xa0;%1</translation>
    </message>
    <message>
        <source>whether the return check of payment No. %1 was issued could not be stored with the payment</source>
        <translation>не удалось сохранить с платежом, пробит ли чек возврата по платежу №&#xa0;%1</translation>
    </message>
    <message>
        <source>The fiscal check of payment No. %1 was issued.</source>
        <translation>Фискальный чек платежа №&#xa0;%1 пробит.</translation>
    </message>
    <message>
        <source>The return check of payment No. %1 was issued.</source>
        <translation>Чек возврата по платежу №&#xa0;%1 пробит.</translation>
    </message>
    <message>
        <source>The return check of payment No. %1 was not issued: the return is not registered on the fiscal register.</source>
        <translation>Чек возврата по платежу №&#xa0;%1 не пробит: возврат на фискальном регистраторе не зарегистрирован.</translation>
    </message>
    <message>
        <source>Whether the fiscal check of payment No. %1 was issued cannot be told: %2</source>
        <translation>Пробит ли фискальный чек платежа №&#xa0;%1, определить нельзя: %2</translation>
    </message>
    <message>
        <source>Whether the return check of payment No. %1 was issued cannot be told: %2</source>
        <translation>Пробит ли чек возврата по платежу №&#xa0;%1, определить нельзя: %2</translation>
    </message>
    <message>
        <source>the fiscal register cannot tell its receipt counter. Look at the register&apos;s receipts after No. %1 of session %2.</source>
        <translation>фискальный регистратор не сообщает свой счётчик чеков. Найдите на ленте регистратора чеки смены %2 после №&#xa0;%1.</translation>
    </message>
    <message>
        <source>the register&apos;s receipt counter stood at %1 in session %2 before the close and stands at %3 in session %4 now. Look at the register&apos;s receipts after No. %1 of session %2.</source>
        <translation>перед закрытием чека счётчик чеков регистратора был %1 в смене %2, а сейчас — %3 в смене %4. Найдите на ленте регистратора чеки смены %2 после №&#xa0;%1.</translation>
    </message>
    <message>
        <source>the register&apos;s receipt counter moved on from %1 to %2 in session %3, but the register&apos;s cash cannot show that this receipt is the check. Look at the register&apos;s receipt No. %2 of session %3.</source>
        <translation>счётчик чеков регистратора в смене %3 вырос с %1 до %2, но по наличным в регистраторе нельзя установить, что это тот самый чек. Посмотрите на ленте регистратора чек №&#xa0;%2 смены %3.</translation>
    </message>
    <message>
        <source>the register&apos;s receipt counter moved on from %1 to %2 in session %3, but its cash went from %4 to %5, not by the check&apos;s %6. Look at the register&apos;s receipt No. %2 of session %3.</source>
        <translation>счётчик чеков регистратора в смене %3 вырос с %1 до %2, но наличные в регистраторе изменились с %4 до %5, а не на сумму чека %6. Посмотрите на ленте регистратора чек №&#xa0;%2 смены %3.</translation>
    </message>
    <message>
        <source>The fiscal check of payment No. %1 went to the fiscal register No. %2, and the register in use now cannot tell its number: whether it was issued is told once register No. %2 answers again. Until then look at that register&apos;s receipts after No. %3 of session %4.</source>
        <translation>Фискальный чек платежа №&#xa0;%1 отправлен на фискальный регистратор №&#xa0;%2, а подключённый сейчас регистратор не сообщает свой номер: пробит ли он, программа сообщит, когда регистратор №&#xa0;%2 снова ответит. До тех пор найдите на ленте того регистратора чеки смены %4 после №&#xa0;%3.</translation>
    </message>
    <message>
        <source>The return check of payment No. %1 went to the fiscal register No. %2, and the register in use now cannot tell its number: whether it was issued is told once register No. %2 answers again. Until then look at that register&apos;s receipts after No. %3 of session %4.</source>
        <translation>Чек возврата по платежу №&#xa0;%1 отправлен на фискальный регистратор №&#xa0;%2, а подключённый сейчас регистратор не сообщает свой номер: пробит ли он, программа сообщит, когда регистратор №&#xa0;%2 снова ответит. До тех пор найдите на ленте того регистратора чеки смены %4 после №&#xa0;%3.</translation>
    </message>
    <message>
        <source>The fiscal check of payment No. %1 went to the fiscal register No. %2, and the register in use now is No. %3: whether it was issued is told once register No. %2 answers again. Until then look at that register&apos;s receipts after No. %4 of session %5.</source>
        <translation>Фискальный чек платежа №&#xa0;%1 отправлен на фискальный регистратор №&#xa0;%2, а сейчас подключён регистратор №&#xa0;%3: пробит ли он, программа сообщит, когда регистратор №&#xa0;%2 снова ответит. До тех пор найдите на ленте того регистратора чеки смены %5 после №&#xa0;%4.</translation>
    </message>
    <message>
        <source>The return check of payment No. %1 went to the fiscal register No. %2, and the register in use now is No. %3: whether it was issued is told once register No. %2 answers again. Until then look at that register&apos;s receipts after No. %4 of session %5.</source>
        <translation>Чек возврата по платежу №&#xa0;%1 отправлен на фискальный регистратор №&#xa0;%2, а сейчас подключён регистратор №&#xa0;%3: пробит ли он, программа сообщит, когда регистратор №&#xa0;%2 снова ответит. До тех пор найдите на ленте того регистратора чеки смены %5 после №&#xa0;%4.</translation>
    </message>
    <message>
        <source>The fiscal check of payment No. %1 was not issued.</source>
        <translation>Фискальный чек платежа №&#xa0;%1 не пробит.</translation>
    </message>
</context>
<context>
    <name>FrontPanelStyle</name>
    <message>
        <source>could not be read</source>
        <translation>не прочитано</translation>
    </message>
</context>
<context>
    <name>GatewayAmount</name>
    <message>
        <source>&quot;%1&quot;</source>
        <comment>a text of the gateway&apos;s answer as it came</comment>
        <translation>«%1»</translation>
    </message>
</context>
<context>
    <name>GisgmpScheme</name>
    <message>
        <source>Find</source>
        <translation>Найти</translation>
    </message>
    <message>
        <source>Empty attributes received</source>
        <translation>Данные не получены</translation>
    </message>
    <message>
        <source>Pay</source>
        <translation>Оплатить</translation>
    </message>
    <message>
        <source>Print precheck</source>
        <translation>Печать предчека</translation>
    </message>
    <message>
        <source>Номер задолженности</source>
        <comment>bill_number</comment>
        <translation>Номер задолженности</translation>
    </message>
    <message>
        <source>Дата создания</source>
        <comment>bill_date</comment>
        <translation>Дата создания</translation>
    </message>
    <message>
        <source>Размер задолженности</source>
        <comment>charge_amount</comment>
        <translation>Размер задолженности</translation>
    </message>
    <message>
        <source>Оплатить задолженность до</source>
        <comment>bill_expiredate</comment>
        <translation>Оплатить задолженность до</translation>
    </message>
    <message>
        <source>Назначение платежа</source>
        <comment>BillFor</comment>
        <translation>Назначение платежа</translation>
    </message>
    <message>
        <source>Получатель платежа</source>
        <comment>TreasureBranch</comment>
        <translation>Получатель платежа</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Далее</translation>
    </message>
    <message>
        <source>сумма с учетом скидки</source>
        <translation>сумма с учетом скидки</translation>
    </message>
    <message>
        <source>при оплате до</source>
        <translation>при оплате до</translation>
    </message>
    <message>
        <source>The bill has no amount and cannot be paid</source>
        <translation>У задолженности нет суммы, оплатить её нельзя</translation>
    </message>
    <message>
        <source>Nothing is due on this bill</source>
        <translation>По этой задолженности платить нечего</translation>
    </message>
</context>
<context>
    <name>GrantMoneyTransfer</name>
    <message>
        <source>Transfer number</source>
        <translation>Номер перевода</translation>
    </message>
    <message>
        <source>Phone number</source>
        <translation>Номер телефона</translation>
    </message>
    <message>
        <source>First name</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>Last name</source>
        <translation>Фамилия</translation>
    </message>
    <message>
        <source>Transfer cashout</source>
        <translation>Выплата перевода</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Далее</translation>
    </message>
    <message>
        <source>Transfer search error</source>
        <translation>Ошибка поиска перевода</translation>
    </message>
    <message>
        <source>Transfer not found</source>
        <translation>Перевод не найден</translation>
    </message>
    <message>
        <source>Insufficient funds to grant a transfer</source>
        <translation>Недостаточно наличных в кассе для выплаты перевода</translation>
    </message>
    <message>
        <source>Recipient information not correct</source>
        <translation>Данные получателя указаны неверно</translation>
    </message>
    <message>
        <source>Get code error</source>
        <translation>Не удалось получить код подтверждения</translation>
    </message>
    <message>
        <source>Enter SMS code</source>
        <translation>Введите код из СМС</translation>
    </message>
    <message>
        <source>Transfer in the amount of %1 is ready for cashout</source>
        <translation>Перевод на сумму %1 готов к выплате</translation>
    </message>
    <message>
        <source>Cashout</source>
        <translation>Выплатить</translation>
    </message>
    <message>
        <source>Transfer amount</source>
        <translation>Сумма перевода</translation>
    </message>
    <message>
        <source>Payment was not stored</source>
        <translation>Платёж не сохранён</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Печать</translation>
    </message>
    <message>
        <source>Print receipt</source>
        <translation>Напечатать чек</translation>
    </message>
    <message>
        <source>Operation timeout error</source>
        <translation>Истекло время ожидания операции</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Payout money transfer № %1</source>
        <translation>Выплата денежного перевода № %1</translation>
    </message>
    <message>
        <source>The identified client is not the recipient of the transfer</source>
        <translation>Идентифицированный клиент не является получателем перевода</translation>
    </message>
    <message>
        <source>The gateway has not confirmed the pay-out yet: hand out no cash. The pay-out is stored and is still being sent; its details show its state.</source>
        <translation>Шлюз ещё не подтвердил выплату: не выдавайте наличные. Выплата сохранена и ещё отправляется; её состояние видно в сведениях о платеже.</translation>
    </message>
    <message>
        <source>The cash of this pay-out has already been handed out</source>
        <translation>Наличные по этой выплате уже выданы</translation>
    </message>
    <message>
        <source>The gateway has not paid this pay-out: hand out no cash</source>
        <translation>Шлюз не провёл эту выплату: наличные не выдавайте</translation>
    </message>
    <message>
        <source>Recipient: %1</source>
        <translation>Получатель: %1</translation>
    </message>
    <message>
        <source>Born: %1</source>
        <translation>Дата рождения: %1</translation>
    </message>
    <message>
        <source>Document: %1</source>
        <translation>Документ: %1</translation>
    </message>
    <message>
        <source>The cash of the transfer is handed out, but its cash-out order was not printed: the order template is missing or cannot be read.</source>
        <translation>Наличные по переводу выданы, но расходный кассовый ордер не напечатан: шаблон ордера отсутствует или не читается.</translation>
    </message>
    <message>
        <source>The cash-out order was not printed: the order template is missing or cannot be read.</source>
        <translation>Расходный кассовый ордер не напечатан: шаблон ордера отсутствует или не читается.</translation>
    </message>
    <message>
        <source>Whether cash in the box is owed to pay-outs paid by the gateway could not be read: this transfer is not paid out. Start the pay-out again.</source>
        <translation>Не удалось прочитать, причитаются ли наличные в кассе выплатам, проведённым шлюзом: этот перевод не выплачивается. Начните выплату заново.</translation>
    </message>
    <message>
        <source>The gateway has paid the transfer out, but the cash box holds %1 and the pay-out needs %2: %3 short. Hand out no cash yet: cash in at least %3, then hand the cash out from the pay-out&apos;s details.</source>
        <translation>Шлюз выплатил перевод, но в кассе %1, а для выплаты нужно %2: не хватает %3. Пока не выдавайте наличные: оформите внесение не меньше %3, затем выдайте наличные из сведений о выплате.</translation>
    </message>
    <message>
        <source>The gateway has paid the transfer out, but the cash box did not register the cash-out. Hand out no cash: the pay-out stays owed and no cash-out order was printed. Hand the cash out again from the pay-out&apos;s details (&quot;Hand out the cash&quot;); if the cash box refuses again, call support.</source>
        <translation>Шлюз выплатил перевод, но касса не зарегистрировала выдачу наличных. Наличные не выдавайте: выплата остаётся невыданной, расходный кассовый ордер не напечатан. Повторите выдачу из сведений о выплате («Выдать наличные»); если касса снова откажет, обратитесь в службу поддержки.</translation>
    </message>
    <message>
        <source>How much cash the box holds could not be read from the database: this transfer is not paid out. Start the pay-out again.</source>
        <translation>Не удалось прочитать из базы данных, сколько денег в кассе: этот перевод не выплачивается. Начните выплату заново.</translation>
    </message>
    <message>
        <source>The cash box holds %1. %2 Paying out this transfer of %3 would take their cash. Cash in at least %4, then start the pay-out again.</source>
        <translation>В кассе %1. %2 Выплата этого перевода на %3 забрала бы их наличные. Оформите внесение не меньше %4 и начните выплату заново.</translation>
    </message>
    <message>
        <source>The gateway has paid the transfer out, but how much cash the box holds could not be read from the database. Hand out no cash yet: the pay-out stays owed. Hand the cash out from the pay-out&apos;s details (&quot;Hand out the cash&quot;) once the cash box can be read.</source>
        <translation>Шлюз выплатил перевод, но не удалось прочитать из базы данных, сколько денег в кассе. Пока не выдавайте наличные: выплата остаётся невыданной. Выдайте их из сведений о выплате («Выдать наличные»), когда касса снова будет прочитана.</translation>
    </message>
    <message>
        <source>The amount of this pay-out could not be read from the database: no cash is handed out and no cash-out order is printed for it. Call support.</source>
        <translation>Не удалось прочитать из базы данных сумму этой выплаты: наличные по ней не выдаются, расходный кассовый ордер не печатается. Обратитесь в службу поддержки.</translation>
    </message>
    <message>
        <source>The gateway gives this transfer an amount of %1: a transfer of nothing is not paid out.</source>
        <translation>Шлюз указал сумму перевода %1: перевод на нулевую сумму не выплачивается.</translation>
    </message>
    <message>
        <source>The gateway&apos;s answer gives no amount for this transfer: the transfer is not paid out and no cash is handed out. Call support.</source>
        <translation>В ответе шлюза нет суммы перевода: перевод не выплачивается, наличные не выдаются. Обратитесь в службу поддержки.</translation>
    </message>
    <message>
        <source>The gateway gives this transfer&apos;s amount as %1, which is not an amount in roubles and kopecks: the transfer is not paid out and no cash is handed out. Call support.</source>
        <translation>Шлюз указал сумму перевода как %1, а это не сумма в рублях и копейках: перевод не выплачивается, наличные не выдаются. Обратитесь в службу поддержки.</translation>
    </message>
    <message>
        <source>The gateway gives this transfer amounts that do not agree: %1. The transfer is not paid out and no cash is handed out. Call support.</source>
        <translation>Шлюз указал для перевода несовпадающие суммы: %1. Перевод не выплачивается, наличные не выдаются. Обратитесь в службу поддержки.</translation>
    </message>
</context>
<context>
    <name>HeldOperator</name>
    <message>
        <source>They go as soon as the gateway accepts a request of the operator again; the balance is asked for every five minutes.</source>
        <translation>Они уйдут, как только шлюз примет запрос этого оператора; баланс запрашивается каждые пять минут.</translation>
    </message>
    <message>
        <source>They are sent again at the next start of the program, or sooner if the gateway accepts a request of the operator already on its way.</source>
        <translation>Они будут отправлены снова при следующем запуске программы или раньше, если шлюз примет уже отправленный запрос этого оператора.</translation>
    </message>
    <message>
        <source>The gateway refused operator %1 (%2, code %3): the operator&apos;s payments are held back. %4</source>
        <translation>Шлюз отказал оператору %1 (%2, код %3): платежи оператора задержаны. %4</translation>
    </message>
    <message>
        <source>If the operator&apos;s login or password has changed, the operator signs in again with the right ones: close the program, start it again and, for a new password, register with it (&quot;Register&quot; on the sign-in form).</source>
        <translation>Если логин или пароль оператора изменился, оператору нужно войти снова с верными данными: закройте программу, запустите её снова и, если пароль новый, зарегистрируйтесь с ним («Регистрация» в окне входа).</translation>
    </message>
</context>
<context>
    <name>HelpWindow</name>
    <message>
        <source>There is no help for this page yet.</source>
        <translation>Для этой страницы справки пока нет.</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Справка</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
</context>
<context>
    <name>HttpClient</name>
    <message>
        <source>Time-out: no answer within %1 s</source>
        <translation>Тайм-аут: нет ответа за %1 с</translation>
    </message>
    <message>
        <source>The server refused the connection</source>
        <translation>Сервер отказал в соединении</translation>
    </message>
    <message>
        <source>The server closed the connection before it answered</source>
        <translation>Сервер закрыл соединение, не ответив</translation>
    </message>
    <message>
        <source>The server&apos;s address was not found</source>
        <translation>Адрес сервера не найден</translation>
    </message>
    <message>
        <source>No secure connection could be made with the server</source>
        <translation>Не удалось установить защищённое соединение с сервером</translation>
    </message>
    <message>
        <source>The network is not available</source>
        <translation>Сеть недоступна</translation>
    </message>
    <message>
        <source>The proxy server did not pass the request on</source>
        <translation>Прокси-сервер не передал запрос</translation>
    </message>
    <message>
        <source>The server answered with an error</source>
        <translation>Сервер ответил ошибкой</translation>
    </message>
    <message>
        <source>The server&apos;s answer could not be read</source>
        <translation>Ответ сервера не удалось прочитать</translation>
    </message>
    <message>
        <source>The request failed in the network</source>
        <translation>Запрос не прошёл по сети</translation>
    </message>
    <message>
        <source>Empty url</source>
        <translation>Не задан адрес</translation>
    </message>
    <message>
        <source>[HTTP status code %1]</source>
        <translation> [код ответа HTTP %1]</translation>
    </message>
    <message>
        <source>The server&apos;s address is not a web address</source>
        <translation>Адрес сервера не является веб-адресом</translation>
    </message>
</context>
<context>
    <name>IdentificationScheme</name>
    <message>
        <source>Operation failed</source>
        <translation>Операция не выполнена</translation>
    </message>
    <message>
        <source>Initialization</source>
        <translation>Инициализация</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Далее</translation>
    </message>
    <message>
        <source>Wait for identification process</source>
        <translation>Идёт идентификация. Подождите</translation>
    </message>
    <message>
        <source>Process error</source>
        <translation>Ошибка выполнения операции</translation>
    </message>
    <message>
        <source>Some required fields not set: </source>
        <translation>Не заполнены обязательные поля: </translation>
    </message>
    <message>
        <source>Identification</source>
        <translation>Идентификация</translation>
    </message>
    <message>
        <source>Thank you</source>
        <translation>Спасибо</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Завершить</translation>
    </message>
    <message>
        <source>Identification complete</source>
        <translation>Идентификация завершена</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Operation timeout error</source>
        <translation>Истекло время ожидания операции</translation>
    </message>
    <message>
        <source>Direct Web-Camera on person</source>
        <translation>Направьте веб-камеру на клиента</translation>
    </message>
    <message>
        <source>Make Snapshot</source>
        <translation>Сделать снимок</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Назад</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Пропустить</translation>
    </message>
    <message>
        <source>Photo</source>
        <translation>Фотография</translation>
    </message>
    <message>
        <source>Select client photo file</source>
        <translation>Выберите файл с фотографией клиента</translation>
    </message>
    <message>
        <source>Open photo</source>
        <translation>Открыть фото</translation>
    </message>
    <message>
        <source>Document scan</source>
        <translation>Скан документа</translation>
    </message>
    <message>
        <source>Select document scan file</source>
        <translation>Выберите файл со сканом документа</translation>
    </message>
    <message>
        <source>Open scan</source>
        <translation>Открыть скан</translation>
    </message>
    <message>
        <source>From scanner</source>
        <translation>Со сканера</translation>
    </message>
    <message>
        <source>Make camera snapshot</source>
        <translation>Снимок с веб-камеры</translation>
    </message>
    <message>
        <source>Direct Web-Camera on document</source>
        <translation>Направьте веб-камеру на документ</translation>
    </message>
    <message>
        <source>Add page</source>
        <translation>Добавить страницу</translation>
    </message>
    <message>
        <source>The snapshot could not be saved</source>
        <translation>Не удалось сохранить снимок</translation>
    </message>
    <message>
        <source>Images (*.png *.bmp *.jpg *.jpeg *.tif *.tiff *.svg *.pdf)</source>
        <translation>Изображения (*.png *.bmp *.jpg *.jpeg *.tif *.tiff *.svg *.pdf)</translation>
    </message>
    <message>
        <source>Images (*.png *.bmp *.jpg *.jpeg *.tif *.tiff *.svg)</source>
        <translation>Изображения (*.png *.bmp *.jpg *.jpeg *.tif *.tiff *.svg)</translation>
    </message>
    <message>
        <source>Select file</source>
        <translation>Выберите файл</translation>
    </message>
    <message>
        <source>The file could not be copied</source>
        <translation>Не удалось скопировать файл</translation>
    </message>
    <message>
        <source>The pages could not be merged into one file</source>
        <translation>Не удалось объединить страницы в один файл</translation>
    </message>
</context>
<context>
    <name>ImagePaymentFieldView</name>
    <message>
        <source>Select</source>
        <translation>Выбрать</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>No file</source>
        <translation>Файл не выбран</translation>
    </message>
</context>
<context>
    <name>InitializationProcess</name>
    <message>
        <source>Initilization</source>
        <translation>Инициализация</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Program initialization. Please wait</source>
        <translation>Подготовка программы к работе. Подождите</translation>
    </message>
    <message>
        <source>Device %1 not found
 Open &quot;Settings&quot; &gt; &quot;Printer setup&quot; &gt; &quot;Receipt printer&quot; to setup receipt printer</source>
        <translation>Устройство %1 не найдено
 Чтобы настроить принтер чеков, откройте «Настройки» &gt; «Настройка принтера» &gt; «Принтер чеков»</translation>
    </message>
    <message>
        <source>Proceed</source>
        <translation>Продолжить</translation>
    </message>
</context>
<context>
    <name>InputImageProcess</name>
    <message>
        <source>Select</source>
        <translation>Выберите</translation>
    </message>
    <message>
        <source>Select scan image file</source>
        <translation>Выберите файл с изображением скана</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Назад</translation>
    </message>
    <message>
        <source>From scanner</source>
        <translation>Со сканера</translation>
    </message>
    <message>
        <source>Make camera snapshot</source>
        <translation>Снимок с веб-камеры</translation>
    </message>
    <message>
        <source>Images (*.png *.bmp *.jpg *.jpeg *.tif *.tiff *.svg *.pdf)</source>
        <translation>Изображения (*.png *.bmp *.jpg *.jpeg *.tif *.tiff *.svg *.pdf)</translation>
    </message>
    <message>
        <source>Images (*.png *.bmp *.jpg *.jpeg *.tif *.tiff *.svg)</source>
        <translation>Изображения (*.png *.bmp *.jpg *.jpeg *.tif *.tiff *.svg)</translation>
    </message>
    <message>
        <source>Select file</source>
        <translation>Выберите файл</translation>
    </message>
    <message>
        <source>The file could not be copied</source>
        <translation>Не удалось скопировать файл</translation>
    </message>
    <message>
        <source>Direct Web-Camera</source>
        <translation>Направьте веб-камеру</translation>
    </message>
    <message>
        <source>Make Snapshot</source>
        <translation>Сделать снимок</translation>
    </message>
    <message>
        <source>The snapshot could not be saved</source>
        <translation>Не удалось сохранить снимок</translation>
    </message>
    <message>
        <source>Image result</source>
        <translation>Полученное изображение</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Add page</source>
        <translation>Добавить страницу</translation>
    </message>
    <message>
        <source>The pages could not be merged into one file</source>
        <translation>Не удалось объединить страницы в один файл</translation>
    </message>
</context>
<context>
    <name>ItourScheme</name>
    <message>
        <source>Find</source>
        <translation>Найти</translation>
    </message>
    <message>
        <source>Empty attributes received</source>
        <translation>Данные не получены</translation>
    </message>
    <message>
        <source>First name</source>
        <translation>Имя</translation>
    </message>
    <message>
        <source>Last name</source>
        <translation>Фамилия</translation>
    </message>
    <message>
        <source>To pay</source>
        <translation>К оплате</translation>
    </message>
    <message>
        <source>Pay</source>
        <translation>Оплатить</translation>
    </message>
    <message>
        <source>Print precheck</source>
        <translation>Печать предчека</translation>
    </message>
    <message>
        <source>The provider&apos;s payment limits are wrong, the payment cannot be made</source>
        <translation>Пределы суммы у поставщика заданы неверно, платёж невозможен</translation>
    </message>
    <message>
        <source>Nothing is due on this contract</source>
        <translation>По этому договору платить нечего</translation>
    </message>
    <message>
        <source>The sum due, %1, is below the provider&apos;s least payment, %2: it cannot be paid</source>
        <translation>Сумма к оплате, %1, меньше наименьшего платежа поставщика, %2: оплатить её нельзя</translation>
    </message>
    <message>
        <source>The gateway gives the sum due on this contract as %1, which is not an amount in roubles and kopecks: the contract cannot be paid</source>
        <translation>Шлюз указал сумму к оплате по договору как %1, а это не сумма в рублях и копейках: оплатить договор нельзя</translation>
    </message>
</context>
<context>
    <name>ListPaymentFieldView</name>
    <message>
        <source>Select</source>
        <translation>Выберите</translation>
    </message>
</context>
<context>
    <name>LoginWidget</name>
    <message>
        <source>Register new user</source>
        <translation>Регистрация нового пользователя</translation>
    </message>
    <message>
        <source>Sign in</source>
        <translation>Вход в систему</translation>
    </message>
    <message>
        <source>Register</source>
        <translation>Регистрация</translation>
    </message>
    <message>
        <source>Enter</source>
        <translation>Войти</translation>
    </message>
    <message>
        <source>Point number</source>
        <translation>Номер пункта</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Логин</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Пароль</translation>
    </message>
    <message>
        <source>Path to key</source>
        <translation>Путь к ключу</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Выберите</translation>
    </message>
    <message>
        <source>Open...</source>
        <translation>Открыть...</translation>
    </message>
    <message>
        <source>Select private key file</source>
        <translation>Выберите файл закрытого ключа</translation>
    </message>
    <message>
        <source>Private key (*private.key *private.pem)</source>
        <translation>Закрытый ключ (*private.key *private.pem)</translation>
    </message>
</context>
<context>
    <name>MainFormBase</name>
    <message>
        <source>Payments history report</source>
        <translation>Отчёт по истории платежей</translation>
    </message>
    <message>
        <source>Cash flow report</source>
        <translation>Отчёт о движении наличных</translation>
    </message>
    <message>
        <source>Update providers information</source>
        <translation>Обновить список поставщиков</translation>
    </message>
    <message>
        <source>Update providers</source>
        <translation>Обновление поставщиков</translation>
    </message>
    <message>
        <source>Do you really want to update providers information?</source>
        <translation>Обновить список поставщиков услуг?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Да</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>Logout</source>
        <translation>Выход</translation>
    </message>
    <message>
        <source>Do you really want to quit?</source>
        <translation>Выйти из программы?</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>&quot;Brivane&quot; client version %1 - Operator: %2 (%3)</source>
        <translation>Клиент «Brivane», версия %1 — оператор: %2 (%3)</translation>
    </message>
    <message>
        <source>Available</source>
        <translation>Доступно</translation>
    </message>
    <message>
        <source>In cashbox</source>
        <translation>В кассе</translation>
    </message>
    <message>
        <source>Fiscal check</source>
        <translation>Фискальный чек</translation>
    </message>
    <message>
        <source>Not printed</source>
        <translation>Не напечатано</translation>
    </message>
    <message>
        <source>could not be read</source>
        <translation>не прочитано</translation>
    </message>
</context>
<context>
    <name>MtsPlugin</name>
    <message>
        <source>Платёж принят без акцептования МТС</source>
        <translation>Платёж принят без акцептования МТС</translation>
    </message>
    <message>
        <source>Платёж может быть зачислен на счёт с задержкой</source>
        <translation>Платёж может быть зачислен на счёт с задержкой</translation>
    </message>
</context>
<context>
    <name>OpenMatters</name>
    <message>
        <source>%1 (return)</source>
        <translation>%1 (возврат)</translation>
    </message>
    <message>
        <source>Pay-outs paid by the gateway and not handed out yet are owed %1: %2.</source>
        <translation>Выплатам, проведённым шлюзом и ещё не выданным, причитается %1: %2.</translation>
    </message>
    <message>
        <source>Pay-outs sent and not confirmed by the gateway yet may be owed %1: %2.</source>
        <translation>Выплатам, отправленным и ещё не подтверждённым шлюзом, возможно, причитается %1: %2.</translation>
    </message>
</context>
<context>
    <name>OperationFlowManager</name>
    <message>
        <source>Current payment process can not be stopped</source>
        <translation>Текущий платёж нельзя прервать</translation>
    </message>
    <message>
        <source>Payment process creation error</source>
        <translation>Не удалось начать платёж</translation>
    </message>
</context>
<context>
    <name>OrdalisAPI</name>
    <message>
        <source>The check service cannot be reached</source>
        <translation>Сервис проверки недоступен</translation>
    </message>
    <message>
        <source>Empty response</source>
        <translation>Пустой ответ</translation>
    </message>
    <message>
        <source>Data no found</source>
        <translation>Данные не найдены</translation>
    </message>
    <message>
        <source>The service did not tell whether the passport is valid</source>
        <translation>Сервис не сообщил, действителен ли паспорт</translation>
    </message>
    <message>
        <source>The check service cannot be used now: %1</source>
        <translation>Сервис проверки сейчас недоступен: %1</translation>
    </message>
</context>
<context>
    <name>PaymentFieldListView</name>
    <message>
        <source>No fields came for this form: there is nothing to fill in.</source>
        <translation>Для этой формы не пришло ни одного поля: заполнять нечего.</translation>
    </message>
</context>
<context>
    <name>PaymentName</name>
    <message>
        <source>%1 (%2, %3)</source>
        <translation>%1 (%2, %3)</translation>
    </message>
</context>
<context>
    <name>PaymentNames</name>
    <message>
        <source>No. %1</source>
        <translation>№&#xa0;%1</translation>
    </message>
    <message>
        <source>No. %1 of operator %2</source>
        <translation>№&#xa0;%1 оператора %2</translation>
    </message>
</context>
<context>
    <name>PaymentResultCode</name>
    <message>
        <source>Payment accepted</source>
        <translation>Платёж принят</translation>
    </message>
    <message>
        <source>Provider not found</source>
        <translation>Поставщик не найден</translation>
    </message>
    <message>
        <source>Wrong account or payment details</source>
        <translation>Неверный номер счёта или реквизиты платежа</translation>
    </message>
    <message>
        <source>The amount is outside the provider&apos;s limits</source>
        <translation>Сумма вне пределов, допустимых поставщиком</translation>
    </message>
    <message>
        <source>Not enough money on the balance</source>
        <translation>Недостаточно средств на балансе</translation>
    </message>
    <message>
        <source>Payments to this provider are disabled</source>
        <translation>Платежи этому поставщику запрещены</translation>
    </message>
    <message>
        <source>The commission does not match the gateway&apos;s</source>
        <translation>Комиссия не совпадает с комиссией шлюза</translation>
    </message>
    <message>
        <source>The payment is being processed</source>
        <translation>Платёж проводится</translation>
    </message>
    <message>
        <source>The payment waits for the provider&apos;s answer</source>
        <translation>Платёж ожидает ответа поставщика</translation>
    </message>
    <message>
        <source>Temporary error, the payment will be sent again</source>
        <translation>Временная ошибка, платёж будет отправлен повторно</translation>
    </message>
    <message>
        <source>The request for the payment failed</source>
        <translation>Запрос по платежу не выполнен</translation>
    </message>
    <message>
        <source>Unknown payment result</source>
        <translation>Неизвестный результат платежа</translation>
    </message>
    <message>
        <source>The gateway cannot be reached, the payment will be sent when it answers</source>
        <translation>Нет связи со шлюзом, платёж будет отправлен, когда шлюз ответит</translation>
    </message>
</context>
<context>
    <name>PaymentSchemeBase</name>
    <message>
        <source>Response waiting timeout</source>
        <translation>Истекло время ожидания ответа</translation>
    </message>
    <message>
        <source>Payment was not stored</source>
        <translation>Платёж не сохранён</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Processing of payment...</source>
        <translation>Проведение платежа...</translation>
    </message>
    <message>
        <source>Payment in process. Please, wait</source>
        <translation>Платёж проводится. Подождите, пожалуйста</translation>
    </message>
    <message>
        <source>The receipt of payment No. %1 was not printed: the receipt template is missing or cannot be read.</source>
        <translation>Чек платежа №&#xa0;%1 не напечатан: шаблон чека отсутствует или не читается.</translation>
    </message>
</context>
<context>
    <name>PaymentService</name>
    <message>
        <source>Provider not active for current user</source>
        <translation>Поставщик недоступен для текущего пользователя</translation>
    </message>
    <message>
        <source>Error on start of payment process</source>
        <translation>Ошибка при запуске платежа</translation>
    </message>
    <message>
        <source>Payment with id %1 not found</source>
        <translation>Платёж с номером %1 не найден</translation>
    </message>
    <message>
        <source>Operation not supported for this payment</source>
        <translation>Для этого платежа операция не поддерживается</translation>
    </message>
    <message>
        <source>Payment process creation error</source>
        <translation>Не удалось начать платёж</translation>
    </message>
    <message>
        <source>Payment No. %1 has a fiscal check, or one the fiscal register may have issued: no second fiscal check is printed for it.</source>
        <translation>У платежа №&#xa0;%1 уже есть фискальный чек или чек, который фискальный регистратор, возможно, пробил: второй фискальный чек для него не печатается.</translation>
    </message>
    <message>
        <source>Payment No. %1 has no receipt left to print: its receipt was printed, is being printed, or its fiscal check may have been issued.</source>
        <translation>У платежа №&#xa0;%1 нет чека, который осталось напечатать: его чек напечатан, печатается или фискальный чек, возможно, пробит.</translation>
    </message>
    <message>
        <source>Payment No. %1 has no return check left to print: its return check was printed, is being printed, or may have been issued.</source>
        <translation>У платежа №&#xa0;%1 нет чека возврата, который осталось напечатать: его чек возврата напечатан, печатается или, возможно, пробит.</translation>
    </message>
    <message>
        <source>The receipt of payment No. %1 was printed, but this could not be recorded with the payment: the payment may still be named as one whose receipt is not printed. Give the customer the receipt printed now; do not print it again.</source>
        <translation>Чек платежа №&#xa0;%1 напечатан, но записать это к платежу не удалось: платёж может и дальше называться среди тех, чей чек не напечатан. Отдайте клиенту напечатанный сейчас чек; второй раз его не печатайте.</translation>
    </message>
    <message>
        <source>How much cash the box holds could not be read from the database: the pay-out is not started.</source>
        <translation>Не удалось прочитать из базы данных, сколько денег в кассе: выплата не начата.</translation>
    </message>
    <message>
        <source>The return check of payment No. %1 was printed, but this could not be recorded with the payment: the payment may still be named as one whose return check is not printed. Give the customer the return check printed now; do not print it again.</source>
        <translation>Чек возврата платежа №&#xa0;%1 напечатан, но записать это к платежу не удалось: платёж может и дальше называться среди тех, чей чек возврата не напечатан. Отдайте клиенту напечатанный сейчас чек возврата; второй раз его не печатайте.</translation>
    </message>
</context>
<context>
    <name>PaymentStateChecker</name>
    <message>
        <source>The gateway cannot be reached: the check was not made. Try again when the connection is back.</source>
        <translation>Нет связи со шлюзом: проверка не выполнена. Повторите, когда связь восстановится.</translation>
    </message>
</context>
<context>
    <name>PaymentStateView</name>
    <message>
        <source>Paid</source>
        <translation>Оплачен</translation>
    </message>
    <message>
        <source>Checking</source>
        <translation>Проверяется</translation>
    </message>
    <message>
        <source>Paying</source>
        <translation>Оплачивается</translation>
    </message>
    <message>
        <source>Awaiting result</source>
        <translation>Ожидает результата</translation>
    </message>
    <message>
        <source>Check failed</source>
        <translation>Проверка не пройдена</translation>
    </message>
    <message>
        <source>Payment failed</source>
        <translation>Оплата не прошла</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Cancelled</source>
        <translation>Отменён</translation>
    </message>
    <message>
        <source>Returned</source>
        <translation>Возвращён</translation>
    </message>
    <message>
        <source>Unknown</source>
        <translation>Неизвестно</translation>
    </message>
    <message>
        <source>Paid by the gateway, cash not handed out</source>
        <translation>Выплачено шлюзом, наличные не выданы</translation>
    </message>
    <message>
        <source>Paid out</source>
        <translation>Выплачено</translation>
    </message>
    <message>
        <source>Paid out, cash-out order not printed</source>
        <translation>Выплачено, расходный ордер не напечатан</translation>
    </message>
    <message>
        <source>Fiscal check may have been issued: see the details</source>
        <translation>Фискальный чек, возможно, пробит: смотрите подробности</translation>
    </message>
    <message>
        <source>Fiscal check not settled: see the details</source>
        <translation>Не определено, пробит ли фискальный чек: смотрите подробности</translation>
    </message>
    <message>
        <source>Fiscal check not issued, can be printed again</source>
        <translation>Фискальный чек не пробит, можно напечатать снова</translation>
    </message>
    <message>
        <source>Fiscal check issued</source>
        <translation>Фискальный чек пробит</translation>
    </message>
    <message>
        <source>Fiscal check being printed</source>
        <translation>Фискальный чек печатается</translation>
    </message>
    <message>
        <source>Receipt being printed</source>
        <translation>Чек печатается</translation>
    </message>
    <message>
        <source>Return check being printed</source>
        <translation>Чек возврата печатается</translation>
    </message>
    <message>
        <source>Waiting for the one-time password: goes once it is entered</source>
        <translation>Ждёт одноразового пароля: уйдёт после его ввода</translation>
    </message>
    <message>
        <source>No answer to a request of an earlier run: sent again at %1</source>
        <translation>Нет ответа на запрос прошлого запуска: будет отправлен снова в %1</translation>
    </message>
    <message>
        <source>Held in the program until the one-time password is entered: it goes then, and in no other request meanwhile.</source>
        <translation>Задержан в программе до ввода одноразового пароля: уйдёт сразу после него, а до тех пор ни в какой другой запрос не попадёт.</translation>
    </message>
    <message>
        <source>Sent at %1 by a run of the program that has ended, whose answer does not come: the program sends it again itself at %2.</source>
        <translation>Отправлен в %1 при прошлом запуске программы, и ответа на этот запрос не будет: программа сама отправит платёж снова в %2.</translation>
    </message>
    <message>
        <source>On its way to the gateway since %1, waiting for its answer. If none has come by %2, the program sends it again itself.</source>
        <translation>Отправлен в шлюз в %1, ожидается ответ. Если к %2 ответа не будет, программа сама отправит платёж снова.</translation>
    </message>
    <message>
        <source>No answer since %1: the program sends it again with its next cycle.</source>
        <translation>Нет ответа с %1: программа отправит платёж снова при ближайшей отправке платежей.</translation>
    </message>
    <message>
        <source>Accepted, then refused by the gateway</source>
        <translation>Принят шлюзом, затем отклонён</translation>
    </message>
    <message>
        <source>Not accepted by the gateway</source>
        <translation>Не принят шлюзом</translation>
    </message>
    <message>
        <source>Receipt not printed</source>
        <translation>Чек не напечатан</translation>
    </message>
    <message>
        <source>Return check not printed</source>
        <translation>Чек возврата не напечатан</translation>
    </message>
    <message>
        <source>Held for the one-time password by an earlier run: goes with the next sending</source>
        <translation>Ждал одноразового пароля в прошлом запуске: уйдёт при ближайшей отправке платежей</translation>
    </message>
    <message>
        <source>Held in the program for the one-time password when its run ended, and never sent: the program sends it with its next cycle, after the password if the gateway asks for it again.</source>
        <translation>Ждал в программе одноразового пароля, когда её прошлый запуск завершился, и не был отправлен: программа отправит его при ближайшей отправке платежей, а если шлюз снова запросит пароль, то после его ввода.</translation>
    </message>
</context>
<context>
    <name>PaymentStatusRow</name>
    <message>
        <source>Not sent: %1 failed attempts</source>
        <translation>Не отправлен: %1 неудачных попыток</translation>
    </message>
    <message>
        <source>Waiting for the connection to the gateway</source>
        <translation>Ждёт связи со шлюзом</translation>
    </message>
    <message>
        <source>Held back: the gateway refused the operator</source>
        <translation>Задержан: шлюз отказал оператору</translation>
    </message>
    <message>
        <source>No. %1</source>
        <translation>№&#xa0;%1</translation>
    </message>
    <message>
        <source>Amount could not be read from the database</source>
        <translation>Сумма не прочитана из базы данных</translation>
    </message>
</context>
<context>
    <name>PaymentStatusesWidget</name>
    <message>
        <source>Today&apos;s payments</source>
        <translation>Платежи за сегодня</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>No payments today yet</source>
        <translation>Сегодня платежей ещё не было</translation>
    </message>
    <message>
        <source>Loading payments...</source>
        <translation>Загрузка платежей...</translation>
    </message>
    <message>
        <source>In the list: %1 paid for %2</source>
        <translation>В списке: %1 оплачено на сумму %2</translation>
    </message>
    <message>
        <source>No connection to the gateway. Payments waiting to be sent: %1. They go as soon as the gateway answers.</source>
        <translation>Нет связи со шлюзом. Ждут отправки платежей: %1. Они уйдут, как только шлюз ответит.</translation>
    </message>
    <message>
        <source>No connection to the gateway: the server at its address answered HTTP 404 (no such page); the gateway&apos;s address may be wrong. Payments waiting to be sent: %1. They go as soon as the gateway answers.</source>
        <translation>Нет связи со шлюзом: сервер по его адресу ответил HTTP 404 (такой страницы нет), возможно, адрес шлюза указан неверно. Ждут отправки платежей: %1. Они уйдут, как только шлюз ответит.</translation>
    </message>
    <message>
        <source>No connection to the gateway: a server answered HTTP %1 in its place. Payments waiting to be sent: %2. They go as soon as the gateway answers.</source>
        <translation>Нет связи со шлюзом: вместо шлюза сервер ответил HTTP %1. Ждут отправки платежей: %2. Они уйдут, как только шлюз ответит.</translation>
    </message>
    <message>
        <source>Paid out: %1 for %2</source>
        <translation>Выплачено: %1 на сумму %2</translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <translation>Не проведено: %1</translation>
    </message>
    <message>
        <source>Cash not handed out for pay-outs paid by the gateway: %1. Open a pay-out and hand out its cash.</source>
        <translation>Не выданы наличные по выплатам, проведённым шлюзом: %1. Откройте выплату и выдайте наличные.</translation>
    </message>
    <message>
        <source>Fiscal check not settled: %1. Open the payment: its details say what to look for on the fiscal register.</source>
        <translation>Не определено, пробит ли фискальный чек: %1. Откройте платёж: в подробностях сказано, что проверить на фискальном регистраторе.</translation>
    </message>
    <message>
        <source>Payments of operator %1 are held back: the gateway refused the operator (%2, code %3). Waiting to be sent: %4. %5</source>
        <translation>Платежи оператора %1 задержаны: шлюз отказал оператору (%2, код %3). Ждут отправки платежей: %4. %5</translation>
    </message>
    <message>
        <source>Whether cash is owed to pay-outs, a cash-out order or a receipt is not printed, a fiscal check is not settled or money is owed to the customer of a refused payment could not be read from the database.</source>
        <translation>Не удалось прочитать из базы данных, есть ли невыданные наличные по выплатам, ненапечатанные расходные ордера и чеки, неопределённые фискальные чеки и отклонённые шлюзом платежи, деньги за которые не вернули клиенту.</translation>
    </message>
    <message>
        <source>Being printed on the fiscal register: %1.</source>
        <translation>Печатается на фискальном регистраторе: %1.</translation>
    </message>
    <message>
        <source>Being printed on the receipt printer: %1.</source>
        <translation>Печатается на принтере чеков: %1.</translation>
    </message>
    <message>
        <source>Payments of operator %1 wait for the gateway&apos;s answer: %2. If none has come by %3, the program sends them itself.</source>
        <translation>Платежи оператора %1 ждут ответа шлюза: %2. Если к %3 ответа не будет, программа отправит их сама.</translation>
    </message>
    <message>
        <source>, the gateway&apos;s answer: %1</source>
        <translation>, ответ шлюза: %1</translation>
    </message>
    <message>
        <source>Refused by the gateway: %1. Open a payment to return its money to the customer or to repeat it.</source>
        <translation>Отклонены шлюзом: %1. Откройте платёж, чтобы вернуть клиенту деньги или повторить платёж.</translation>
    </message>
    <message>
        <source>Today&apos;s payments could not be read from the database</source>
        <translation>Не удалось прочитать из базы данных сегодняшние платежи</translation>
    </message>
    <message>
        <source>Payments of operator %1 wait for the one-time password: %2. They go once it is entered.</source>
        <translation>Платежи оператора %1 ждут одноразового пароля: %2. Они уйдут после его ввода.</translation>
    </message>
    <message>
        <source>Payments of operator %1 waited for the one-time password in an earlier run and were not sent: %2. They go with the program&apos;s next sending.</source>
        <translation>Платежи оператора %1 ждали одноразового пароля в прошлом запуске и не были отправлены: %2. Они уйдут при ближайшей отправке платежей.</translation>
    </message>
    <message>
        <source>Windows the program opened on its own wait for the operator: %1. To turn to the window, press %2 or click it.</source>
        <translation>Окна, открытые программой, ждут оператора: %1. Чтобы перейти к окну, нажмите %2 или щёлкните по нему.</translation>
    </message>
    <message>
        <source>Cash-out order not printed: %1. It stays due: open the pay-out and press &quot;%2&quot;.</source>
        <translation>Не напечатан расходный ордер: %1. Программа помнит, что его нужно напечатать: откройте выплату и нажмите «%2».</translation>
    </message>
    <message>
        <source>Receipt not printed: %1. It stays due: open the payment and press &quot;%2&quot;.</source>
        <translation>Чек не напечатан: %1. Программа помнит, что его нужно напечатать: откройте платёж и нажмите «%2».</translation>
    </message>
    <message>
        <source>Return check not printed: %1. It stays due: open the payment and press &quot;%2&quot;.</source>
        <translation>Чек возврата не напечатан: %1. Программа помнит, что его нужно напечатать: откройте платёж и нажмите «%2».</translation>
    </message>
</context>
<context>
    <name>PaymentTooltip</name>
    <message>
        <source>Payment No. %1</source>
        <translation>Платёж № %1</translation>
    </message>
    <message>
        <source>The payment was not found</source>
        <translation>Платёж не найден</translation>
    </message>
    <message>
        <source>Provider</source>
        <translation>Поставщик</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Дата</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Состояние</translation>
    </message>
    <message>
        <source>Reason</source>
        <translation>Причина</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>Сумма</translation>
    </message>
    <message>
        <source>Commission</source>
        <translation>Комиссия</translation>
    </message>
    <message>
        <source>Gateway number</source>
        <translation>Номер в шлюзе</translation>
    </message>
    <message>
        <source>Repeat of payment</source>
        <translation>Повтор платежа</translation>
    </message>
    <message>
        <source>Refresh state</source>
        <translation>Обновить состояние</translation>
    </message>
    <message>
        <source>Repeat</source>
        <translation>Повторить</translation>
    </message>
    <message>
        <source>New payment with these details</source>
        <translation>Новый платёж с этими реквизитами</translation>
    </message>
    <message>
        <source>Receipt copy</source>
        <translation>Копия чека</translation>
    </message>
    <message>
        <source>Refund</source>
        <translation>Возврат</translation>
    </message>
    <message>
        <source>Refund documents</source>
        <translation>Документы на возврат</translation>
    </message>
    <message>
        <source>Encashment No. %1</source>
        <translation>Инкассация № %1</translation>
    </message>
    <message>
        <source>The encashment was not found</source>
        <translation>Инкассация не найдена</translation>
    </message>
    <message>
        <source>Cash-in No. %1</source>
        <translation>Внесение № %1</translation>
    </message>
    <message>
        <source>The cash-in was not found</source>
        <translation>Внесение не найдено</translation>
    </message>
    <message>
        <source>Brought by</source>
        <translation>Внёс</translation>
    </message>
    <message>
        <source>Operator</source>
        <translation>Оператор</translation>
    </message>
    <message>
        <source>Print</source>
        <translation>Печать</translation>
    </message>
    <message>
        <source>Last attempt</source>
        <translation>Последняя попытка</translation>
    </message>
    <message>
        <source>Sending</source>
        <translation>Отправка</translation>
    </message>
    <message>
        <source>Stopped after %1 failed attempts. &quot;Refresh state&quot; sends the payment again.</source>
        <translation>Остановлена после %1 неудачных попыток. Кнопка «Обновить состояние» отправит платёж снова.</translation>
    </message>
    <message>
        <source>Waits for the connection to the gateway; it goes as soon as the gateway answers.</source>
        <translation>Ждёт связи со шлюзом; уйдёт, как только шлюз ответит.</translation>
    </message>
    <message>
        <source>Paid out in cash</source>
        <translation>Выдано наличными</translation>
    </message>
    <message>
        <source>Hand out the cash</source>
        <translation>Выдать наличные</translation>
    </message>
    <message>
        <source>To hand out in cash</source>
        <translation>К выдаче наличными</translation>
    </message>
    <message>
        <source>To do</source>
        <translation>Что сделать</translation>
    </message>
    <message>
        <source>Press &quot;Hand out the cash&quot;, then give the recipient the cash and the cash-out order it prints.</source>
        <translation>Нажмите «Выдать наличные», затем выдайте получателю наличные и напечатанный расходный кассовый ордер.</translation>
    </message>
    <message>
        <source>Transfer amount</source>
        <translation>Сумма перевода</translation>
    </message>
    <message>
        <source>Cash</source>
        <translation>Наличные</translation>
    </message>
    <message>
        <source>Nothing is handed out: the gateway did not pay the transfer.</source>
        <translation>Наличные не выдаются: шлюз не выплатил перевод.</translation>
    </message>
    <message>
        <source>Awaits the gateway&apos;s confirmation: hand out nothing yet. The cash is handed out once the gateway has paid the transfer.</source>
        <translation>Ожидает подтверждения шлюза: пока ничего не выдавайте. Наличные выдаются, когда шлюз выплатит перевод.</translation>
    </message>
    <message>
        <source>Cash-out order</source>
        <translation>Расходный кассовый ордер</translation>
    </message>
    <message>
        <source>Printed</source>
        <translation>Напечатан</translation>
    </message>
    <message>
        <source>Fiscal check</source>
        <translation>Фискальный чек</translation>
    </message>
    <message>
        <source>May have been issued: the fiscal register did not confirm it. The register is asked again before its next document and when the program starts; until then no fiscal copy is offered. Look at the register&apos;s last document: if it is this payment&apos;s check, give it to the customer.</source>
        <translation>Возможно, пробит: фискальный регистратор этого не подтвердил. Программа спросит регистратор снова перед его следующим документом и при запуске; до тех пор фискальная копия не предлагается. Посмотрите последний документ регистратора: если это чек этого платежа, отдайте его клиенту.</translation>
    </message>
    <message>
        <source>Not known: the register&apos;s receipt counter stood at %1 in session %2 before the close and at %3 in session %4 when the register answered again. Look at the register&apos;s receipts after No. %1 of session %2 for this payment&apos;s amount; no fiscal copy is offered.</source>
        <translation>Не определено: перед закрытием чека счётчик чеков регистратора был %1 в смене %2, а когда регистратор ответил снова — %3 в смене %4. Найдите среди чеков смены %2 после №&#xa0;%1 чек на сумму этого платежа; фискальная копия не предлагается.</translation>
    </message>
    <message>
        <source>Not issued, can be printed again: &quot;Receipt copy&quot; prints a fiscal copy.</source>
        <translation>Не пробит, можно напечатать снова: кнопка «Копия чека» печатает фискальную копию.</translation>
    </message>
    <message>
        <source>Issued: receipt No. %1 of session %2.</source>
        <translation>Пробит: чек №&#xa0;%1 смены %2.</translation>
    </message>
    <message>
        <source>Not known: the register&apos;s receipt counter stood at %1 in session %2 before the close, and the register cannot tell it now. Look at the register&apos;s receipts after No. %1 of session %2 for this payment&apos;s amount; no fiscal copy is offered.</source>
        <translation>Не определено: перед закрытием чека счётчик чеков регистратора был %1 в смене %2, а сейчас регистратор его не сообщает. Найдите среди чеков смены %2 после №&#xa0;%1 чек на сумму этого платежа; фискальная копия не предлагается.</translation>
    </message>
    <message>
        <source>Return check</source>
        <translation>Чек возврата</translation>
    </message>
    <message>
        <source>May have been issued: the fiscal register did not confirm it. The register is asked again before its next document and when the program starts. Look at the register&apos;s last document: if it is this payment&apos;s return check, give it to the customer.</source>
        <translation>Возможно, пробит: фискальный регистратор этого не подтвердил. Программа спросит регистратор снова перед его следующим документом и при запуске. Посмотрите последний документ регистратора: если это чек возврата этого платежа, отдайте его клиенту.</translation>
    </message>
    <message>
        <source>Not known: the register&apos;s receipt counter stood at %1 in session %2 before the close, and the register cannot tell it now. Look at the register&apos;s receipts after No. %1 of session %2 for this payment&apos;s return.</source>
        <translation>Не определено: перед закрытием чека счётчик чеков регистратора был %1 в смене %2, а сейчас регистратор его не сообщает. Найдите среди чеков смены %2 после №&#xa0;%1 чек возврата этого платежа.</translation>
    </message>
    <message>
        <source>Not known: the register&apos;s receipt counter stood at %1 in session %2 before the close and at %3 in session %4 when the register answered again. Look at the register&apos;s receipts after No. %1 of session %2 for this payment&apos;s return.</source>
        <translation>Не определено: перед закрытием чека счётчик чеков регистратора был %1 в смене %2, а когда регистратор ответил снова — %3 в смене %4. Найдите среди чеков смены %2 после №&#xa0;%1 чек возврата этого платежа.</translation>
    </message>
    <message>
        <source>Not issued: the return is not registered on the fiscal register.</source>
        <translation>Не пробит: возврат на фискальном регистраторе не зарегистрирован.</translation>
    </message>
    <message>
        <source>Held back: the gateway refused the operator. It goes once the gateway accepts the operator again; the notice above today&apos;s list tells when.</source>
        <translation>Задержан: шлюз отказал оператору. Платёж уйдёт, как только шлюз снова примет оператора; когда — сказано над списком «Платежи за сегодня».</translation>
    </message>
    <message>
        <source>Being printed now: the fiscal register has not finished it yet.</source>
        <translation>Печатается сейчас: фискальный регистратор ещё не закончил его.</translation>
    </message>
    <message>
        <source>Being printed now: the receipt printer has not finished it yet.</source>
        <translation>Печатается сейчас: принтер чеков ещё не закончил его.</translation>
    </message>
    <message>
        <source>Receipt</source>
        <translation>Чек</translation>
    </message>
    <message>
        <source>Never printed: printing it and having the recipient sign it is left to the pay-out&apos;s operator.</source>
        <translation>Не напечатан: напечатать его и дать получателю подписать должен оператор этой выплаты.</translation>
    </message>
    <message>
        <source>The encashment&apos;s report could not be read from the database</source>
        <translation>Не удалось прочитать из базы данных отчёт об инкассации</translation>
    </message>
    <message>
        <source>The cash-in could not be read from the database</source>
        <translation>Не удалось прочитать внесение из базы данных</translation>
    </message>
    <message>
        <source>Cannot be printed: the pay-out&apos;s amount could not be read from the database. Call support.</source>
        <translation>Не может быть напечатан: не удалось прочитать из базы данных сумму выплаты. Обратитесь в службу поддержки.</translation>
    </message>
    <message>
        <source>Hand out no cash: the amount could not be read from the database. Call support.</source>
        <translation>Наличные не выдавайте: не удалось прочитать сумму из базы данных. Обратитесь в службу поддержки.</translation>
    </message>
    <message>
        <source>%1. What is left to do with this payment is done by that operator, once signed in.</source>
        <translation>%1. Что осталось сделать с этим платежом, сделает этот оператор, когда войдёт в программу.</translation>
    </message>
    <message>
        <source>Printing</source>
        <translation>Печать</translation>
    </message>
    <message>
        <source>The fiscal register is printing another document: printing is offered again once it is done.</source>
        <translation>Фискальный регистратор печатает другой документ: напечатать можно будет, когда он закончит.</translation>
    </message>
    <message>
        <source>The receipt printer is printing another document: printing is offered again once it is done.</source>
        <translation>Принтер чеков печатает другой документ: напечатать можно будет, когда он закончит.</translation>
    </message>
    <message>
        <source>Never printed: press &quot;%1&quot; and give it to the customer.</source>
        <translation>Не напечатан: нажмите «%1» и отдайте чек клиенту.</translation>
    </message>
    <message>
        <source>Never printed: the cash was handed back without it. Press &quot;%1&quot; and give it to the customer.</source>
        <translation>Не напечатан: наличные возвращены без него. Нажмите «%1» и отдайте чек клиенту.</translation>
    </message>
    <message>
        <source>Never printed: press &quot;%1&quot; and have the recipient sign it.</source>
        <translation>Не напечатан: нажмите «%1» и дайте получателю подписать ордер.</translation>
    </message>
</context>
<context>
    <name>PaymentsFieldListViewWithCustomerPhone</name>
    <message>
        <source>Customer phone or e-mail for the electronic receipt</source>
        <translation>Телефон или e-mail клиента для электронного чека</translation>
    </message>
</context>
<context>
    <name>PelmoraHandler</name>
    <message>
        <source>Network error</source>
        <translation>Ошибка сети</translation>
    </message>
    <message>
        <source>Error parsing server response.</source>
        <translation>Не удалось разобрать ответ сервера.</translation>
    </message>
    <message>
        <source>The gateway&apos;s address may be wrong.</source>
        <translation>Возможно, адрес шлюза указан неверно.</translation>
    </message>
</context>
<context>
    <name>PinScheme</name>
    <message>
        <source>Voucher</source>
        <translation>Ваучер</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Process error</source>
        <translation>Ошибка выполнения операции</translation>
    </message>
    <message>
        <source>Response waiting timeout</source>
        <translation>Истекло время ожидания ответа</translation>
    </message>
    <message>
        <source>Sorry, currently there are no available voucher</source>
        <translation>К сожалению, сейчас нет доступных ваучеров</translation>
    </message>
    <message>
        <source>Initialization...</source>
        <translation>Инициализация...</translation>
    </message>
    <message>
        <source>Checking available vouchers. Please, wait</source>
        <translation>Проверка доступных ваучеров. Подождите, пожалуйста</translation>
    </message>
    <message>
        <source>Nomination</source>
        <translation>Номинал</translation>
    </message>
    <message>
        <source>Pay</source>
        <translation>Оплатить</translation>
    </message>
    <message>
        <source>The voucher will be in the payment&apos;s details once the sale is registered.</source>
        <translation>Ваучер появится в подробностях платежа, когда продажа будет зарегистрирована.</translation>
    </message>
</context>
<context>
    <name>PrintService</name>
    <message>
        <source>the printer is out of paper</source>
        <translation>в принтере закончилась бумага</translation>
    </message>
    <message>
        <source>printer error</source>
        <translation>ошибка принтера</translation>
    </message>
    <message>
        <source>no system printer</source>
        <translation>не выбран системный принтер</translation>
    </message>
    <message>
        <source>the fiscal register could not open a check</source>
        <translation>фискальный регистратор не смог открыть чек</translation>
    </message>
    <message>
        <source>the fiscal register could not register the sale</source>
        <translation>фискальный регистратор не смог зарегистрировать продажу</translation>
    </message>
    <message>
        <source>the document could not be written</source>
        <translation>не удалось записать документ</translation>
    </message>
    <message>
        <source>The document %1 was written but could not be opened.</source>
        <translation>Документ %1 записан, но открыть его не удалось.</translation>
    </message>
    <message>
        <source>the system printer cannot print</source>
        <translation>системный принтер не может печатать</translation>
    </message>
    <message>
        <source>The receipt was not printed: %1.</source>
        <translation>Чек не напечатан: %1.</translation>
    </message>
    <message>
        <source>no receipt printer is set up</source>
        <translation>принтер чеков не настроен</translation>
    </message>
    <message>
        <source>the fiscal register stopped answering</source>
        <translation>фискальный регистратор перестал отвечать</translation>
    </message>
    <message>
        <source>The cash-out order of pay-out %1 was printed, but this could not be recorded with the pay-out: its details will still say that it was never printed.</source>
        <translation>Расходный кассовый ордер выплаты №&#xa0;%1 напечатан, но записать это у выплаты не удалось: в её сведениях по-прежнему будет сказано, что он не напечатан.</translation>
    </message>
    <message>
        <source>the fiscal register holds an open document</source>
        <translation>в фискальном регистраторе открыт документ</translation>
    </message>
    <message>
        <source>The cash-out order was not printed: %1.</source>
        <translation>Расходный кассовый ордер не напечатан: %1.</translation>
    </message>
    <message>
        <source>A fiscal check may have been issued: the fiscal register did not confirm it. Look at the register&apos;s last document before printing the receipt again.</source>
        <translation>Фискальный чек, возможно, пробит: фискальный регистратор этого не подтвердил. Прежде чем печатать чек снова, посмотрите последний документ регистратора.</translation>
    </message>
    <message>
        <source>the receipt printer is printing another document; print this one again once it is done</source>
        <translation>принтер чеков печатает другой документ; напечатайте этот чек снова, когда тот будет готов</translation>
    </message>
    <message>
        <source>the fiscal register&apos;s session has lasted more than 24 hours: close it with a Z report</source>
        <translation>смена фискального регистратора длится больше 24 часов: закройте её Z-отчётом</translation>
    </message>
    <message>
        <source>the fiscal register is printing another document; print this one again once it is done</source>
        <translation>фискальный регистратор печатает другой документ; напечатайте этот чек снова, когда тот будет готов</translation>
    </message>
    <message>
        <source>The return check was not printed: %1.</source>
        <translation>Чек возврата не напечатан: %1.</translation>
    </message>
    <message>
        <source>the fiscal register refused to close the check: %1</source>
        <translation>фискальный регистратор отказался закрыть чек: %1</translation>
    </message>
    <message>
        <source>the fiscal register refused to register the return: %1</source>
        <translation>фискальный регистратор отказался зарегистрировать возврат: %1</translation>
    </message>
    <message>
        <source>the printer&apos;s cover is open</source>
        <translation>открыта крышка принтера</translation>
    </message>
    <message>
        <source>the printer is off line</source>
        <translation>принтер в режиме офлайн и не печатает</translation>
    </message>
    <message>
        <source>The cash-out order of pay-out %1 is recorded as not printed.</source>
        <translation>Расходный кассовый ордер выплаты №&#xa0;%1 отмечен как не напечатанный.</translation>
    </message>
    <message>
        <source>the printer does not answer: it is switched off or unplugged</source>
        <translation>принтер не отвечает: он выключен или отсоединён</translation>
    </message>
</context>
<context>
    <name>Provider</name>
    <message>
        <source>Amount from %1 to %2</source>
        <translation>Сумма от %1 до %2</translation>
    </message>
    <message>
        <source>Amount up to %1</source>
        <translation>Сумма до %1</translation>
    </message>
    <message>
        <source>Amount from %1</source>
        <translation>Сумма от %1</translation>
    </message>
    <message>
        <source>Any amount</source>
        <translation>Любая сумма</translation>
    </message>
    <message>
        <source>No commission</source>
        <translation>Без комиссии</translation>
    </message>
    <message>
        <source>Commission %1%</source>
        <translation>Комиссия %1%</translation>
    </message>
    <message>
        <source>, at least %1</source>
        <translation>, не менее %1</translation>
    </message>
    <message>
        <source> plus %1</source>
        <translation> плюс %1</translation>
    </message>
</context>
<context>
    <name>ProvidersWidget</name>
    <message>
        <source>No providers here</source>
        <translation>Здесь нет поставщиков</translation>
    </message>
    <message>
        <source>Nothing found for “%1”</source>
        <translation>По запросу «%1» ничего не найдено</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 из %2</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>ru</source>
        <comment>it is selected language(for localization response gateway)</comment>
        <translation>ru</translation>
    </message>
    <message>
        <source>Payments list</source>
        <translation>Список платежей</translation>
    </message>
    <message>
        <source>Amount (rub)</source>
        <translation>Сумма (руб.)</translation>
    </message>
    <message>
        <source>Commission (rub)</source>
        <translation>Комиссия (руб.)</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Итого</translation>
    </message>
    <message>
        <source>Deal amount</source>
        <translation>Сумма сделки</translation>
    </message>
    <message>
        <source>Max payment amount</source>
        <translation>Наибольшая сумма платежа</translation>
    </message>
    <message>
        <source>GetStatus (0x01)</source>
        <translation>Запрос состояния (0x01)</translation>
    </message>
    <message>
        <source>RomVersion (0x03)</source>
        <translation>Версия прошивки (0x03)</translation>
    </message>
    <message>
        <source>GetModel (0x04)</source>
        <translation>Запрос модели (0x04)</translation>
    </message>
    <message>
        <source>GetFiscalStorageStatus (0x08)</source>
        <translation>Запрос состояния ФН (0x08)</translation>
    </message>
    <message>
        <source>RegistrationParameters (0x0A)</source>
        <translation>Параметры регистрации (0x0A)</translation>
    </message>
    <message>
        <source>Get KKT configurtion version (0x0B)</source>
        <translation>Запрос версии конфигурации ККТ (0x0B)</translation>
    </message>
    <message>
        <source>DocumentCancel (0x10)</source>
        <translation>Отмена документа (0x10)</translation>
    </message>
    <message>
        <source>GetSessionInfo (0x20)</source>
        <translation>Запрос параметров смены (0x20)</translation>
    </message>
    <message>
        <source>BeginOpenSession (0x21)</source>
        <translation>Начало открытия смены (0x21)</translation>
    </message>
    <message>
        <source>OpenSession (0x22)</source>
        <translation>Открытие смены (0x22)</translation>
    </message>
    <message>
        <source>BeginCheck (0x23)</source>
        <translation>Открытие чека (0x23)</translation>
    </message>
    <message>
        <source>Pay (0x24)</source>
        <translation>Оплата (0x24)</translation>
    </message>
    <message>
        <source>BeginCloseSession (0x29)</source>
        <translation>Начало закрытия смены (0x29)</translation>
    </message>
    <message>
        <source>CloseSession (0x2A)</source>
        <translation>Закрытие смены (0x2A)</translation>
    </message>
    <message>
        <source>CheckPosition (0x2B)</source>
        <translation>Позиция чека (0x2B)</translation>
    </message>
    <message>
        <source>AgentData (0x2C)</source>
        <translation>Данные агента (0x2C)</translation>
    </message>
    <message>
        <source>PaymentData (0x2D)</source>
        <translation>Данные оплаты (0x2D)</translation>
    </message>
    <message>
        <source>FindFdByNumber (0x30)</source>
        <translation>Поиск ФД по номеру (0x30)</translation>
    </message>
    <message>
        <source>Unsync documents count (0x32)</source>
        <translation>Число документов, не переданных в ОФД (0x32)</translation>
    </message>
    <message>
        <source>Print (0x61)</source>
        <translation>Печать (0x61)</translation>
    </message>
    <message>
        <source>Cut (0x62)</source>
        <translation>Отрезка (0x62)</translation>
    </message>
    <message>
        <source>Add string to buffer (0x64)</source>
        <translation>Добавление строки в буфер (0x64)</translation>
    </message>
    <message>
        <source>Print strings from buffer (0x65)</source>
        <translation>Печать строк из буфера (0x65)</translation>
    </message>
    <message>
        <source>PrintSetting (0x78)</source>
        <translation>Настройки печати (0x78)</translation>
    </message>
    <message>
        <source>Get total summ (0xB0)</source>
        <translation>Запрос итоговых сумм (0xB0)</translation>
    </message>
    <message>
        <source>Reset counters (0xB1)</source>
        <translation>Сброс счётчиков (0xB1)</translation>
    </message>
    <message>
        <source>Print session report (0xB2)</source>
        <translation>Печать отчёта о смене (0xB2)</translation>
    </message>
    <message>
        <source>Unknown command</source>
        <translation>Неизвестная команда</translation>
    </message>
    <message>
        <source>NoError</source>
        <comment>Ошибок нет</comment>
        <translation>Ошибок нет</translation>
    </message>
    <message>
        <source>WrongFormat</source>
        <comment>Неверный формат команды</comment>
        <translation>Неверный формат команды</translation>
    </message>
    <message>
        <source>WrongState</source>
        <comment>Данная команда требует другого состояния ФН</comment>
        <translation>Данная команда требует другого состояния ФН</translation>
    </message>
    <message>
        <source>FiscalStorageError</source>
        <comment>Отказ ФН</comment>
        <translation>Отказ ФН</translation>
    </message>
    <message>
        <source>CryptoprocessorError</source>
        <comment>Отказ криптографического сопроцессора ФН</comment>
        <translation>Отказ криптографического сопроцессора ФН</translation>
    </message>
    <message>
        <source>FiscalStorageLifeTime</source>
        <comment>Исчерпан срок эксплуатации ФН</comment>
        <translation>Исчерпан срок эксплуатации ФН</translation>
    </message>
    <message>
        <source>ArchiveIsFull</source>
        <comment>Архив ФН переполнен</comment>
        <translation>Архив ФН переполнен</translation>
    </message>
    <message>
        <source>WrongTime</source>
        <comment>Дата и время операции не соответствуют логике работы ФН</comment>
        <translation>Дата и время операции не соответствуют логике работы ФН</translation>
    </message>
    <message>
        <source>NoData</source>
        <comment>Запрошенные данные отсутствуют в архиве ФН</comment>
        <translation>Запрошенные данные отсутствуют в архиве ФН</translation>
    </message>
    <message>
        <source>ParametersWrongFormat</source>
        <comment>Параметры команды имеют правильный формат, но их значение не верно</comment>
        <translation>Параметры команды имеют правильный формат, но их значение неверно</translation>
    </message>
    <message>
        <source>TLVDataExceeding</source>
        <comment>Превышение размеров TLV данных</comment>
        <translation>Превышение размеров TLV данных</translation>
    </message>
    <message>
        <source>CryptoprocessorResourceExhausted</source>
        <comment>Исчерпан ресурс криптографического сопроцессора</comment>
        <translation>Исчерпан ресурс криптографического сопроцессора</translation>
    </message>
    <message>
        <source>OFDResourceExhausted</source>
        <comment>Исчерпан ресурс хранения документов для ОФД</comment>
        <translation>Исчерпан ресурс хранения документов для ОФД</translation>
    </message>
    <message>
        <source>WaitingTimeExceeded</source>
        <comment>Превышено время ожидания передачи сообщения в ОФД</comment>
        <translation>Превышено время ожидания передачи сообщения в ОФД</translation>
    </message>
    <message>
        <source>Session24</source>
        <comment>Продолжительность смены более 24 часов</comment>
        <translation>Продолжительность смены более 24 часов</translation>
    </message>
    <message>
        <source>WrongTimeDifference</source>
        <comment>Неверная разница во времени между двумя операциями</comment>
        <translation>Неверная разница во времени между двумя операциями</translation>
    </message>
    <message>
        <source>MessageCanNotBeAccepted</source>
        <comment>Сообщение от ОФД не может быть принято</comment>
        <translation>Сообщение от ОФД не может быть принято</translation>
    </message>
    <message>
        <source>WrongCommand</source>
        <comment>Неверная команда</comment>
        <translation>Неверная команда</translation>
    </message>
    <message>
        <source>UnknownCommand</source>
        <comment>Неизвестная команда</comment>
        <translation>Неизвестная команда</translation>
    </message>
    <message>
        <source>WrongLength</source>
        <comment>Неверная длина данных команды</comment>
        <translation>Неверная длина данных команды</translation>
    </message>
    <message>
        <source>WrongParametersFormat</source>
        <comment>Неверный формат параметров команды</comment>
        <translation>Неверный формат параметров команды</translation>
    </message>
    <message>
        <source>FiscalStorageNoConnect</source>
        <comment>Нет связи с ФН</comment>
        <translation>Нет связи с ФН</translation>
    </message>
    <message>
        <source>WrongDateTime</source>
        <comment>Неверные дата или время в ККТ</comment>
        <translation>Неверные дата или время в ККТ</translation>
    </message>
    <message>
        <source>NotFullData</source>
        <comment>Переданы не все необходимые данные</comment>
        <translation>Переданы не все необходимые данные</translation>
    </message>
    <message>
        <source>WrongRN</source>
        <comment>Неверный регистрационный номер ККТ</comment>
        <translation>Неверный регистрационный номер ККТ</translation>
    </message>
    <message>
        <source>AlreadyTransferred</source>
        <comment>Данные уже были переданы</comment>
        <translation>Данные уже были переданы</translation>
    </message>
    <message>
        <source>HardwareError</source>
        <comment>Аппаратная ошибка ККТ</comment>
        <translation>Аппаратная ошибка ККТ</translation>
    </message>
    <message>
        <source>WrongCalculationSign</source>
        <comment>Неверный признак расчёта</comment>
        <translation>Неверный признак расчёта</translation>
    </message>
    <message>
        <source>WrongTax</source>
        <comment>Указанный налог не может быть применён</comment>
        <translation>Указанный налог не может быть применён</translation>
    </message>
    <message>
        <source>DataForAhentOnly</source>
        <comment>Данные предназначены только для платёжного агента</comment>
        <translation>Данные предназначены только для платёжного агента</translation>
    </message>
    <message>
        <source>WrongSum</source>
        <comment>Сумма расчёта не равна стоимости предметов расчёта</comment>
        <translation>Сумма расчёта не равна стоимости предметов расчёта</translation>
    </message>
    <message>
        <source>WrongTotalLength</source>
        <comment>Превышена общая длина данных чека</comment>
        <translation>Превышена общая длина данных чека</translation>
    </message>
    <message>
        <source>WrongValueLength</source>
        <comment>Неверная длина значения реквизита</comment>
        <translation>Неверная длина значения реквизита</translation>
    </message>
    <message>
        <source>ItemsCountLimit</source>
        <comment>Превышено количество предметов расчёта в чеке</comment>
        <translation>Превышено количество предметов расчёта в чеке</translation>
    </message>
    <message>
        <source>WrongStatePrinter</source>
        <comment>Принтер ККТ в состоянии, не позволяющем печать</comment>
        <translation>Принтер ККТ в состоянии, не позволяющем печать</translation>
    </message>
    <message>
        <source>MoneyCountersNotInited</source>
        <comment>Денежные счётчики не инициализированы</comment>
        <translation>Денежные счётчики не инициализированы</translation>
    </message>
    <message>
        <source>SavingSettingsError</source>
        <comment>Ошибка сохранения настроек ККТ</comment>
        <translation>Ошибка сохранения настроек ККТ</translation>
    </message>
    <message>
        <source>WrongTimeValue</source>
        <comment>Неверное значение времени</comment>
        <translation>Неверное значение времени</translation>
    </message>
    <message>
        <source>OtherCalculationSubject</source>
        <comment>Предмет расчёта не совпадает с уже переданными</comment>
        <translation>Предмет расчёта не совпадает с уже переданными</translation>
    </message>
    <message>
        <source>FewDataForAgent</source>
        <comment>Недостаточно данных об агенте</comment>
        <translation>Недостаточно данных об агенте</translation>
    </message>
    <message>
        <source>WrongSum2</source>
        <comment>Неверная сумма расчёта</comment>
        <translation>Неверная сумма расчёта</translation>
    </message>
    <message>
        <source>WrongCalculationSignCorrection</source>
        <comment>Неверный признак расчёта в чеке коррекции</comment>
        <translation>Неверный признак расчёта в чеке коррекции</translation>
    </message>
    <message>
        <source>WrongDataForAgent</source>
        <comment>Неверные данные об агенте</comment>
        <translation>Неверные данные об агенте</translation>
    </message>
    <message>
        <source>NoTaxMode</source>
        <comment>Система налогообложения не задана при регистрации ККТ</comment>
        <translation>Система налогообложения не задана при регистрации ККТ</translation>
    </message>
    <message>
        <source>WrongTaxForAgent</source>
        <comment>Неверная система налогообложения для агента</comment>
        <translation>Неверная система налогообложения для агента</translation>
    </message>
    <message>
        <source>WrongAgentType</source>
        <comment>Тип агента не задан при регистрации ККТ</comment>
        <translation>Тип агента не задан при регистрации ККТ</translation>
    </message>
    <message>
        <source>ItemNotAdd</source>
        <comment>Предмет расчёта не добавлен в чек</comment>
        <translation>Предмет расчёта не добавлен в чек</translation>
    </message>
    <message>
        <source>CheckIsClosed</source>
        <comment>Команда требует открытого чека</comment>
        <translation>Команда требует открытого чека</translation>
    </message>
    <message>
        <source>WrongStringFormatInArray</source>
        <comment>Неверный формат строки в массиве</comment>
        <translation>Неверный формат строки в массиве</translation>
    </message>
    <message>
        <source>StringsCountLimit</source>
        <comment>Превышено количество строк</comment>
        <translation>Превышено количество строк</translation>
    </message>
    <message>
        <source>WrongBlockFirmware</source>
        <comment>Неверный блок прошивки</comment>
        <translation>Неверный блок прошивки</translation>
    </message>
    <message>
        <source>CommandNotExec</source>
        <comment>Команда не может быть выполнена</comment>
        <translation>Команда не может быть выполнена</translation>
    </message>
    <message>
        <source>NotSendedDocuments</source>
        <comment>Есть документы, не переданные в ОФД</comment>
        <translation>Есть документы, не переданные в ОФД</translation>
    </message>
    <message>
        <source>WrongRegistrationData</source>
        <comment>Неверные регистрационные данные</comment>
        <translation>Неверные регистрационные данные</translation>
    </message>
    <message>
        <source>NotActivatedFN</source>
        <comment>ФН не активирован</comment>
        <translation>ФН не активирован</translation>
    </message>
    <message>
        <source>ClosedFN</source>
        <comment>ФН закрыт</comment>
        <translation>ФН закрыт</translation>
    </message>
    <message>
        <source>WrongCRC</source>
        <comment>Неверное контрольное число CRC</comment>
        <translation>Неверное контрольное число CRC</translation>
    </message>
    <message>
        <source>EmptyReply</source>
        <comment>Пустой или неполный ответ от ККТ</comment>
        <translation>Пустой или неполный ответ от ККТ</translation>
    </message>
    <message>
        <source>ParseReplyError</source>
        <comment>Ошибка при парсинге ответа</comment>
        <translation>Ошибка разбора ответа</translation>
    </message>
    <message>
        <source>UnknownError</source>
        <comment>Неизвестная ошибка</comment>
        <translation>Неизвестная ошибка</translation>
    </message>
    <message>
        <source>OK</source>
        <comment>Корректный статус, бумага присутствует в принтере</comment>
        <translation>Корректный статус, бумага присутствует в принтере</translation>
    </message>
    <message>
        <source>NoDevice</source>
        <comment>Принтер не подключен</comment>
        <translation>Принтер не подключен</translation>
    </message>
    <message>
        <source>NoPaper</source>
        <comment>Бумага отсутствует в принтере</comment>
        <translation>Бумага отсутствует в принтере</translation>
    </message>
    <message>
        <source>PaperJammed</source>
        <comment>Замятие бумаги</comment>
        <translation>Замятие бумаги</translation>
    </message>
    <message>
        <source>OpenBox</source>
        <comment>Крышка принтера открыта</comment>
        <translation>Крышка принтера открыта</translation>
    </message>
    <message>
        <source>CutterError</source>
        <comment>Ошибка отрезчика принтера</comment>
        <translation>Ошибка отрезчика принтера</translation>
    </message>
    <message>
        <source>HardwareError</source>
        <comment>Аппаратная ошибка принтера</comment>
        <translation>Аппаратная ошибка принтера</translation>
    </message>
    <message>
        <source>Unknown</source>
        <comment>Неизвестное состояние принтера</comment>
        <translation>Неизвестное состояние принтера</translation>
    </message>
    <message>
        <source>No opened document</source>
        <comment>Нет открытого документа</comment>
        <translation>Нет открытого документа</translation>
    </message>
    <message>
        <source>Registration KKT report</source>
        <comment>Отчѐт о регистрации ККТ</comment>
        <translation>Отчёт о регистрации ККТ</translation>
    </message>
    <message>
        <source>Open session report</source>
        <comment>Отчѐт об открытии смены</comment>
        <translation>Отчёт об открытии смены</translation>
    </message>
    <message>
        <source>Receipt</source>
        <comment>Кассовый чек</comment>
        <translation>Кассовый чек</translation>
    </message>
    <message>
        <source>Close session report</source>
        <comment>Отчѐт о закрытии смены</comment>
        <translation>Отчёт о закрытии смены</translation>
    </message>
    <message>
        <source>Clode fiscal mode report</source>
        <comment>Отчѐт о закрытии фискального режима</comment>
        <translation>Отчёт о закрытии фискального режима</translation>
    </message>
    <message>
        <source>Change registration KKT because change FN</source>
        <comment>Отчет об изменении параметров регистрации ККТ в связи с заменой ФН</comment>
        <translation>Отчёт об изменении параметров регистрации ККТ в связи с заменой ФН</translation>
    </message>
    <message>
        <source>Change registration KKT</source>
        <comment>Отчет об изменении параметров регистрации ККТ</comment>
        <translation>Отчёт об изменении параметров регистрации ККТ</translation>
    </message>
    <message>
        <source>Receipt correction</source>
        <comment>Кассовый чек коррекции</comment>
        <translation>Кассовый чек коррекции</translation>
    </message>
    <message>
        <source>Sync data with OFT report</source>
        <comment>Отчет о текущем состоянии расчетов</comment>
        <translation>Отчёт о текущем состоянии расчётов</translation>
    </message>
    <message>
        <source>Unknown document</source>
        <comment>Неизвестный документ</comment>
        <translation>Неизвестный документ</translation>
    </message>
</context>
<context>
    <name>ReceiptNotice</name>
    <message>
        <source>Receipt not printed</source>
        <translation>Чек не напечатан</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Return check not printed</source>
        <translation>Чек возврата не напечатан</translation>
    </message>
    <message>
        <source>The payment is stored, but its receipt was not printed: the receipt template is missing or cannot be read.</source>
        <translation>Платёж сохранён, но чек не напечатан: шаблона чека нет или его не удалось прочитать.</translation>
    </message>
</context>
<context>
    <name>RefundScheme</name>
    <message>
        <source>Not enough money for payment refund</source>
        <translation>Недостаточно наличных для возврата платежа</translation>
    </message>
    <message>
        <source>Payment is not registered on KKM</source>
        <translation>Платёж не зарегистрирован на ККТ</translation>
    </message>
    <message>
        <source>Refund time</source>
        <translation>Время возврата</translation>
    </message>
    <message>
        <source>Refund was not registered</source>
        <translation>Возврат не зарегистрирован</translation>
    </message>
    <message>
        <source>Payment refund</source>
        <translation>Возврат платежа</translation>
    </message>
    <message>
        <source>Payment refunded</source>
        <translation>Платёж возвращён</translation>
    </message>
    <message>
        <source>Do you want to print documents for refund?</source>
        <translation>Напечатать документы на возврат?</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Да</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>The refund is registered, but its fiscal return could not be built: the refund template is missing or cannot be read. The return was not printed.</source>
        <translation>Возврат зарегистрирован, но чек возврата составить не удалось: шаблона возврата нет или его не удалось прочитать. Чек возврата не напечатан.</translation>
    </message>
    <message>
        <source>Hand back %1 to the customer for payment No. %2?</source>
        <translation>Вернуть клиенту %1 за платёж №&#xa0;%2?</translation>
    </message>
    <message>
        <source>Whether cash in the box is owed to pay-outs paid by the gateway could not be read from the database.</source>
        <translation>Не удалось прочитать из базы данных, причитаются ли наличные в кассе выплатам, проведённым шлюзом.</translation>
    </message>
    <message>
        <source>After this refund they can be handed out only once that cash has been brought in again.</source>
        <translation>После этого возврата их можно будет выдать, только когда эти наличные снова внесут в кассу.</translation>
    </message>
    <message>
        <source>How much cash the box holds could not be read from the database: the payment is not refunded.</source>
        <translation>Не удалось прочитать из базы данных, сколько денег в кассе: платёж не возвращён.</translation>
    </message>
    <message>
        <source>The amount of this payment could not be read from the database: it is not refunded.</source>
        <translation>Не удалось прочитать из базы данных сумму этого платежа: платёж не возвращён.</translation>
    </message>
    <message>
        <source>Payment No. %1 has no refund documents to print: its folder %2 holds none.</source>
        <translation>У платежа №&#xa0;%1 нет документов на возврат для печати: в его папке %2 их нет.</translation>
    </message>
    <message>
        <source>The return check of payment No. %1 was not printed: the refund template is missing or cannot be read.</source>
        <translation>Чек возврата платежа №&#xa0;%1 не напечатан: шаблон возврата отсутствует или не читается.</translation>
    </message>
</context>
<context>
    <name>ReportSummary</name>
    <message>
        <source>Paid</source>
        <translation>Оплачено</translation>
    </message>
    <message>
        <source>In progress</source>
        <translation>В обработке</translation>
    </message>
    <message>
        <source>Failed</source>
        <translation>Не проведено</translation>
    </message>
    <message>
        <source>Returned</source>
        <translation>Возвращено</translation>
    </message>
    <message>
        <source>Payments taken</source>
        <translation>Принято платежей</translation>
    </message>
    <message>
        <source>Money transfers sent</source>
        <translation>Отправлено переводов</translation>
    </message>
    <message>
        <source>Money transfers paid out</source>
        <translation>Выплачено переводов</translation>
    </message>
    <message>
        <source>Cash-ins</source>
        <translation>Внесения</translation>
    </message>
    <message>
        <source>Encashments</source>
        <translation>Инкассации</translation>
    </message>
    <message>
        <source>Other movements</source>
        <translation>Прочие движения</translation>
    </message>
    <message>
        <source>Payment</source>
        <translation>Платёж</translation>
    </message>
    <message>
        <source>Money transfer sent</source>
        <translation>Отправка перевода</translation>
    </message>
    <message>
        <source>Money transfer paid out</source>
        <translation>Выплата перевода</translation>
    </message>
    <message>
        <source>Cash-in</source>
        <translation>Внесение</translation>
    </message>
    <message>
        <source>Encashment</source>
        <translation>Инкассация</translation>
    </message>
    <message>
        <source>Other movement</source>
        <translation>Прочее движение</translation>
    </message>
    <message>
        <source>Refunds</source>
        <translation>Возвраты</translation>
    </message>
    <message>
        <source>Refund</source>
        <translation>Возврат</translation>
    </message>
    <message>
        <source>Paid out</source>
        <translation>Выплачено</translation>
    </message>
    <message>
        <source> and %1 not counted: their amount or commission could not be read from the database, the total is incomplete</source>
        <translation> и ещё %1 не учтено: их сумма или комиссия не прочитана из базы данных, итог неполный</translation>
    </message>
</context>
<context>
    <name>ReportWidget</name>
    <message>
        <source>‹ Back</source>
        <translation>‹ Назад</translation>
    </message>
    <message>
        <source>Payments</source>
        <translation>Платежи</translation>
    </message>
    <message>
        <source>Cash flow</source>
        <translation>Движение наличных</translation>
    </message>
    <message>
        <source>Show</source>
        <translation>Показать</translation>
    </message>
    <message>
        <source>From</source>
        <translation>С</translation>
    </message>
    <message>
        <source>to</source>
        <translation>по</translation>
    </message>
    <message>
        <source>Payments history</source>
        <translation>История платежей</translation>
    </message>
    <message>
        <source>Date</source>
        <translation>Дата</translation>
    </message>
    <message>
        <source>No.</source>
        <translation>№</translation>
    </message>
    <message>
        <source>Provider</source>
        <translation>Поставщик</translation>
    </message>
    <message>
        <source>Account</source>
        <translation>Счёт</translation>
    </message>
    <message>
        <source>Amount</source>
        <translation>Сумма</translation>
    </message>
    <message>
        <source>Commission</source>
        <translation>Комиссия</translation>
    </message>
    <message>
        <source>State</source>
        <translation>Состояние</translation>
    </message>
    <message>
        <source>%1: %2 for %3</source>
        <translation>%1: %2 на сумму %3</translation>
    </message>
    <message>
        <source>    commission %1</source>
        <translation>    комиссия %1</translation>
    </message>
    <message>
        <source>Paid by provider:</source>
        <translation>Оплачено по поставщикам:</translation>
    </message>
    <message>
        <source>Operation</source>
        <translation>Операция</translation>
    </message>
    <message>
        <source>Cash after</source>
        <translation>Остаток в кассе</translation>
    </message>
    <message>
        <source>No cash movements in this period</source>
        <translation>За этот период движения наличных нет</translation>
    </message>
    <message>
        <source>In minus out: %1</source>
        <translation>Приход минус расход: %1</translation>
    </message>
    <message>
        <source>In the cash box now: %1</source>
        <translation>Сейчас в кассе: %1</translation>
    </message>
    <message>
        <source>In the cash box now: could not be read from the database</source>
        <translation>Сейчас в кассе: не удалось прочитать из базы данных</translation>
    </message>
    <message>
        <source>The cash movements of this period could not be read from the database</source>
        <translation>Не удалось прочитать из базы данных движение наличных за этот период</translation>
    </message>
    <message>
        <source>The payments of this period could not be read from the database</source>
        <translation>Не удалось прочитать из базы данных платежи за этот период</translation>
    </message>
</context>
<context>
    <name>RequestResultCode</name>
    <message>
        <source>No error</source>
        <translation>Ошибок нет</translation>
    </message>
    <message>
        <source>The request signature is not valid</source>
        <translation>Подпись запроса недействительна</translation>
    </message>
    <message>
        <source>Access denied for this operator or point</source>
        <translation>Доступ запрещён для этого оператора или пункта</translation>
    </message>
    <message>
        <source>The gateway could not read the request</source>
        <translation>Шлюз не смог прочитать запрос</translation>
    </message>
    <message>
        <source>This program version is no longer supported</source>
        <translation>Эта версия программы больше не поддерживается</translation>
    </message>
    <message>
        <source>Internal error of the gateway</source>
        <translation>Внутренняя ошибка шлюза</translation>
    </message>
    <message>
        <source>A one-time password is required</source>
        <translation>Требуется одноразовый пароль</translation>
    </message>
    <message>
        <source>The request did not reach the gateway or its answer could not be read</source>
        <translation>Запрос не дошёл до шлюза, или его ответ не удалось прочитать</translation>
    </message>
    <message>
        <source>Temporary error, try again later</source>
        <translation>Временная ошибка, повторите попытку позже</translation>
    </message>
    <message>
        <source>Unknown gateway error</source>
        <translation>Неизвестная ошибка шлюза</translation>
    </message>
    <message>
        <source>Authorization refused: wrong login, password or point, or the operator is blocked</source>
        <translation>Отказ в авторизации: неверный логин, пароль или пункт либо оператор заблокирован</translation>
    </message>
</context>
<context>
    <name>SeachWidget</name>
    <message>
        <source>Search</source>
        <translation>Поиск</translation>
    </message>
    <message>
        <source>Find a provider by name</source>
        <translation>Найти поставщика по названию</translation>
    </message>
    <message>
        <source>Provider name</source>
        <translation>Название поставщика</translation>
    </message>
    <message>
        <source>Close the search</source>
        <translation>Закрыть поиск</translation>
    </message>
</context>
<context>
    <name>SettingsField</name>
    <message>
        <source>Gateway address</source>
        <translation>Адрес шлюза</translation>
    </message>
    <message>
        <source>Answer waiting time, s</source>
        <translation>Время ожидания ответа, с</translation>
    </message>
    <message>
        <source>Use a proxy server</source>
        <translation>Использовать прокси-сервер</translation>
    </message>
    <message>
        <source>Proxy host</source>
        <translation>Адрес прокси-сервера</translation>
    </message>
    <message>
        <source>Proxy port</source>
        <translation>Порт прокси-сервера</translation>
    </message>
    <message>
        <source>Proxy user</source>
        <translation>Пользователь прокси-сервера</translation>
    </message>
    <message>
        <source>Proxy password</source>
        <translation>Пароль прокси-сервера</translation>
    </message>
    <message>
        <source>Update address</source>
        <translation>Адрес обновлений</translation>
    </message>
    <message>
        <source>Offer optional updates</source>
        <translation>Предлагать необязательные обновления</translation>
    </message>
    <message>
        <source>Exchange interval, ms</source>
        <translation>Интервал обмена, мс</translation>
    </message>
    <message>
        <source>Dealer</source>
        <translation>Дилер</translation>
    </message>
    <message>
        <source>Dealer INN</source>
        <translation>ИНН дилера</translation>
    </message>
    <message>
        <source>Dealer OKPO</source>
        <translation>ОКПО дилера</translation>
    </message>
    <message>
        <source>Office address</source>
        <translation>Адрес офиса</translation>
    </message>
    <message>
        <source>Point address</source>
        <translation>Адрес пункта</translation>
    </message>
    <message>
        <source>Support e-mail</source>
        <translation>E-mail службы поддержки</translation>
    </message>
    <message>
        <source>Support phone</source>
        <translation>Телефон службы поддержки</translation>
    </message>
    <message>
        <source>Director&apos;s position</source>
        <translation>Должность руководителя</translation>
    </message>
    <message>
        <source>Director</source>
        <translation>Руководитель</translation>
    </message>
    <message>
        <source>Accountant</source>
        <translation>Бухгалтер</translation>
    </message>
    <message>
        <source>System printer</source>
        <translation>Системный принтер</translation>
    </message>
    <message>
        <source>Print a pre-check</source>
        <translation>Печатать предчек</translation>
    </message>
    <message>
        <source>Print on the system printer without a receipt printer</source>
        <translation>Печатать на системном принтере, если нет принтера чеков</translation>
    </message>
    <message>
        <source>Use the fiscal access password</source>
        <translation>Использовать пароль доступа к ККТ</translation>
    </message>
    <message>
        <source>Fiscal access password</source>
        <translation>Пароль доступа к ККТ</translation>
    </message>
    <message>
        <source>Shtrih-M register password</source>
        <translation>Пароль ККТ «Штрих-М»</translation>
    </message>
    <message>
        <source>ATOL register password</source>
        <translation>Пароль ККТ АТОЛ</translation>
    </message>
    <message>
        <source>ATOL report password</source>
        <translation>Пароль отчётов ККТ АТОЛ</translation>
    </message>
    <message>
        <source>Scanner driver</source>
        <translation>Драйвер сканера</translation>
    </message>
    <message>
        <source>Update providers at the next start</source>
        <translation>Обновить поставщиков при следующем запуске</translation>
    </message>
    <message>
        <source>Hide providers without a currency rate</source>
        <translation>Скрывать поставщиков без курса валюты</translation>
    </message>
    <message>
        <source>Payment export folder</source>
        <translation>Папка выгрузки платежей</translation>
    </message>
    <message>
        <source>Agent phone</source>
        <translation>Телефон агента</translation>
    </message>
    <message>
        <source>Agent operation</source>
        <translation>Операция агента</translation>
    </message>
    <message>
        <source>Acceptor phone</source>
        <translation>Телефон оператора по приёму платежей</translation>
    </message>
    <message>
        <source>Transfer operator</source>
        <translation>Оператор перевода</translation>
    </message>
    <message>
        <source>Transfer operator INN</source>
        <translation>ИНН оператора перевода</translation>
    </message>
    <message>
        <source>Transfer operator address</source>
        <translation>Адрес оператора перевода</translation>
    </message>
    <message>
        <source>Transfer operator phone</source>
        <translation>Телефон оператора перевода</translation>
    </message>
    <message>
        <source>Supplier phone</source>
        <translation>Телефон поставщика</translation>
    </message>
    <message>
        <source>Check service address</source>
        <translation>Адрес сервиса проверки</translation>
    </message>
    <message>
        <source>Check service key</source>
        <translation>Ключ сервиса проверки</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Язык</translation>
    </message>
    <message>
        <source>Style sheet</source>
        <translation>Оформление</translation>
    </message>
    <message>
        <source>Velmont dealer marker</source>
        <translation>Признак дилера Velmont</translation>
    </message>
    <message>
        <source>Velmont logo file</source>
        <translation>Файл логотипа Velmont</translation>
    </message>
    <message>
        <source>Dravik dealer marker</source>
        <translation>Признак дилера Dravik</translation>
    </message>
    <message>
        <source>Dravik logo file</source>
        <translation>Файл логотипа Dravik</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Связь</translation>
    </message>
    <message>
        <source>Point</source>
        <translation>Пункт</translation>
    </message>
    <message>
        <source>Printing</source>
        <translation>Печать</translation>
    </message>
    <message>
        <source>Payments</source>
        <translation>Платежи</translation>
    </message>
    <message>
        <source>Transfers</source>
        <translation>Переводы</translation>
    </message>
    <message>
        <source>Services</source>
        <translation>Сервисы</translation>
    </message>
    <message>
        <source>Interface</source>
        <translation>Интерфейс</translation>
    </message>
    <message>
        <source>Light</source>
        <translation>Светлый</translation>
    </message>
    <message>
        <source>Dark</source>
        <translation>Тёмный</translation>
    </message>
    <message>
        <source>Flat</source>
        <translation>Плоский</translation>
    </message>
    <message>
        <source>Type a web address that starts with http:// or https:// and names a server, like https://gate.example.ru/pay</source>
        <translation>Введите веб-адрес, который начинается с http:// или https:// и называет сервер, например https://gate.example.ru/pay</translation>
    </message>
    <message>
        <source>Type a web address that starts with http:// or https://, names a server and ends with &quot;/&quot;, like https://update.example.ru/tellary/</source>
        <translation>Введите веб-адрес, который начинается с http:// или https://, называет сервер и оканчивается на «/», например https://update.example.ru/tellary/</translation>
    </message>
    <message>
        <source>Type a server name or an IP address, like proxy.example.ru, 192.168.0.10 or fd00::10</source>
        <translation>Введите имя сервера или IP-адрес, например proxy.example.ru, 192.168.0.10 или fd00::10</translation>
    </message>
    <message>
        <source>Type a port number from 1 to 65535, like 3128</source>
        <translation>Введите номер порта от 1 до 65535, например 3128</translation>
    </message>
</context>
<context>
    <name>SettingsWidget</name>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message>
        <source>Connection settings</source>
        <translation>Настройки связи</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Сохранить</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>The settings are not available</source>
        <translation>Настройки недоступны</translation>
    </message>
    <message>
        <source>These settings could not be stored: %1</source>
        <translation>Не удалось сохранить настройки: %1</translation>
    </message>
    <message>
        <source>Stored value hidden; type a new one to replace it</source>
        <translation>Сохранённое значение скрыто; чтобы заменить его, введите новое</translation>
    </message>
    <message>
        <source>Nothing can be saved until these fields are corrected: %1</source>
        <translation>Настройки не будут сохранены, пока не исправлены поля: %1</translation>
    </message>
</context>
<context>
    <name>SplitStore</name>
    <message>
        <source>Payment was not stored</source>
        <translation>Платёж не сохранён</translation>
    </message>
    <message>
        <source>No. %1 (%2)</source>
        <translation>№ %1 (%2)</translation>
    </message>
    <message>
        <source>Payment %1 of %2 was not stored.
Stored, printed and being sent to the provider: %3. Do not take them again.
Not paid: %4.</source>
        <translation>Платёж %1 из %2 не сохранён.
Сохранены, напечатаны и отправляются поставщику: %3. Повторно их не принимайте.
Не оплачено: %4.</translation>
    </message>
</context>
<context>
    <name>Starter</name>
    <message>
        <source>Start initialize databases</source>
        <translation>Начата подготовка баз данных</translation>
    </message>
    <message>
        <source>Success initialize databases</source>
        <translation>Базы данных подготовлены</translation>
    </message>
    <message>
        <source>Error initialize databases: %1</source>
        <translation>Ошибка подготовки баз данных: %1</translation>
    </message>
    <message>
        <source>The program files in %1 may be changed by other users</source>
        <translation>Файлы программы в %1 могут изменять другие пользователи</translation>
    </message>
    <message>
        <source>The program component &quot;%1&quot; could not be loaded</source>
        <translation>Не удалось загрузить компонент программы «%1»</translation>
    </message>
    <message>
        <source>DataBase in &apos;%1&apos; not found</source>
        <translation>База данных в «%1» не найдена</translation>
    </message>
    <message>
        <source>Payment process creation error</source>
        <translation>Не удалось начать платёж</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Ошибка</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Contact with manager for details</source>
        <translation>За подробностями обратитесь к менеджеру</translation>
    </message>
    <message>
        <source>Quit program</source>
        <translation>Выйти из программы</translation>
    </message>
    <message>
        <source>Need to update providers information. Update now?</source>
        <translation>Нужно обновить список поставщиков. Обновить сейчас?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Да</translation>
    </message>
    <message>
        <source>No</source>
        <translation>Нет</translation>
    </message>
    <message>
        <source>The settings file %1 is damaged or cannot be read. It was left as it is.</source>
        <translation>Файл настроек %1 повреждён или не читается. Он оставлен без изменений.</translation>
    </message>
    <message>
        <source>The database file %1 cannot be opened or is damaged. It was left as it is.</source>
        <translation>Файл базы данных %1 не открывается или повреждён. Он оставлен без изменений.</translation>
    </message>
    <message>
        <source>The database file %1 was written by a newer version of the program: its version is %2, this program works with versions up to %3. It was left as it is; start the newer version of the program.</source>
        <translation>Файл базы данных %1 записан более новой версией программы: его версия %2, а эта программа работает с версиями до %3. Он оставлен без изменений; запустите более новую версию программы.</translation>
    </message>
    <message>
        <source>The payments database %1 was missing and has been created empty: the payment history and the cash box start empty. If it was lost, call support before taking payments.</source>
        <translation>База платежей %1 отсутствовала и создана заново пустой: история платежей и касса начинаются с нуля. Если база была потеряна, обратитесь в службу поддержки, прежде чем принимать платежи.</translation>
    </message>
    <message>
        <source>Sing in error</source>
        <translation>Ошибка входа</translation>
    </message>
    <message>
        <source>The gateway refused payment %1. It is named above today&apos;s payments until its money is returned to the customer or it is repeated.</source>
        <translation>Шлюз отказал в платеже %1. Платёж назван над списком «Платежи за сегодня», пока клиенту не вернут деньги или платёж не повторят.</translation>
    </message>
    <message>
        <source>The gateway&apos;s answer: %1</source>
        <translation>Ответ шлюза: %1</translation>
    </message>
    <message>
        <source>Payment refused</source>
        <translation>Платёж отклонён</translation>
    </message>
    <message>
        <source>Operator refused</source>
        <translation>Шлюз отказал оператору</translation>
    </message>
    <message>
        <source>The gateway asks operator %1 for a one-time password before it answers the operator&apos;s requests.</source>
        <translation>Шлюз запрашивает у оператора %1 одноразовый пароль, прежде чем ответить на его запросы.</translation>
    </message>
    <message>
        <source>The gateway asks operator %1 for a one-time password before it takes these payments: %2.</source>
        <translation>Шлюз запрашивает у оператора %1 одноразовый пароль, прежде чем принять платежи: %2.</translation>
    </message>
    <message>
        <source>Quit the program?</source>
        <translation>Выйти из программы?</translation>
    </message>
    <message>
        <source>Closing the password window ends the program. The payments waiting for the one-time password stay unsent.</source>
        <translation>Закрытие окна пароля завершает программу. Платежи, ждущие одноразового пароля, останутся неотправленными.</translation>
    </message>
    <message>
        <source>Enter the password</source>
        <translation>Ввести пароль</translation>
    </message>
    <message>
        <source>The database file %1 says it is of version %2, but its tables are not those of that version. It was left as it is.</source>
        <translation>Файл базы данных %1 помечен версией %2, но его таблицы не совпадают с таблицами этой версии. Он оставлен без изменений.</translation>
    </message>
    <message>
        <source>The database file %1 could not be brought up to date from version %2 to version %3. It was left as it is.</source>
        <translation>Файл базы данных %1 не удалось обновить с версии %2 до версии %3. Он оставлен без изменений.</translation>
    </message>
    <message>
        <source>The databases in %1 could not be prepared for work; the log of the database update says why.</source>
        <translation>Базы данных в %1 не удалось подготовить к работе; причина записана в журнале обновления баз данных.</translation>
    </message>
    <message>
        <source>The gateway did not accept the signature of the request: check the path to key.</source>
        <translation>Шлюз не принял подпись запроса: проверьте путь к ключу.</translation>
    </message>
    <message>
        <source>The gateway denies access to this operator or to this point number.</source>
        <translation>Шлюз не даёт доступа этому оператору или пункту с этим номером.</translation>
    </message>
    <message>
        <source>The gateway did not accept the login, the password or the point number, or the operator is blocked. Check them and try again.</source>
        <translation>Шлюз не принял логин, пароль или номер пункта либо оператор заблокирован. Проверьте их и попробуйте снова.</translation>
    </message>
    <message>
        <source>To enter the password</source>
        <translation>Чтобы ввести пароль</translation>
    </message>
    <message>
        <source>To answer</source>
        <translation>Чтобы ответить</translation>
    </message>
    <message>
        <source>To turn to this window</source>
        <translation>Чтобы перейти к этому окну</translation>
    </message>
</context>
<context>
    <name>TextPaymentFieldView</name>
    <message>
        <source>Digits from 1 to 9 only</source>
        <translation>Только цифры от 1 до 9</translation>
    </message>
    <message>
        <source>Letters only</source>
        <translation>Только буквы</translation>
    </message>
    <message>
        <source>Letters and digits only</source>
        <translation>Только буквы и цифры</translation>
    </message>
    <message>
        <source>This character does not fit here</source>
        <translation>Этот знак сюда не подходит</translation>
    </message>
    <message>
        <source>%1: &quot;%2&quot; was not typed</source>
        <translation>%1: знак «%2» не введён</translation>
    </message>
    <message>
        <source>This field cannot be changed</source>
        <translation>Это поле нельзя изменить</translation>
    </message>
</context>
<context>
    <name>TypedAmountValidator</name>
    <message>
        <source>An amount is written without a sign.</source>
        <translation>Сумма пишется без знака.</translation>
    </message>
    <message>
        <source>An amount holds only digits, a comma or a point before the kopecks and spaces between thousands.</source>
        <translation>В сумме бывают только цифры, запятая или точка перед копейками и пробелы между тысячами.</translation>
    </message>
    <message>
        <source>A comma or a point comes once, before the kopecks; thousands are parted by spaces.</source>
        <translation>Запятая или точка ставится один раз — перед копейками; тысячи отделяются пробелом.</translation>
    </message>
    <message>
        <source>At most two digits come after the comma or the point.</source>
        <translation>После запятой или точки — не больше двух цифр.</translation>
    </message>
    <message>
        <source>A space only parts groups of three digits.</source>
        <translation>Пробел ставится только между группами из трёх цифр.</translation>
    </message>
    <message>
        <source>Digits come before the comma or the point.</source>
        <translation>Перед запятой или точкой нужны цифры.</translation>
    </message>
    <message>
        <source>The amount has too many digits.</source>
        <translation>В сумме слишком много цифр.</translation>
    </message>
    <message>
        <source>%1 For example: %2</source>
        <translation>%1 Например: %2</translation>
    </message>
</context>
<context>
    <name>UntakenWindow</name>
    <message>
        <source>%1, press %2 or click the window.</source>
        <translation>%1, нажмите %2 или щёлкните по окну.</translation>
    </message>
</context>
<context>
    <name>UpdateProviderProcess</name>
    <message>
        <source>Updating a provider list</source>
        <translation>Обновление списка поставщиков</translation>
    </message>
    <message>
        <source>Please wait. Updating a provider list.</source>
        <translation>Подождите. Обновляется список поставщиков.</translation>
    </message>
</context>
<context>
    <name>Utillity</name>
    <message>
        <source>Phone number with the country code, digits only</source>
        <translation>Номер телефона с кодом страны, только цифры</translation>
    </message>
    <message>
        <source>For example: 79001234567</source>
        <translation>Например: 79001234567</translation>
    </message>
    <message>
        <source>RUB</source>
        <translation>руб.</translation>
    </message>
    <message>
        <source>RUR</source>
        <translation>руб.</translation>
    </message>
    <message>
        <source>USD</source>
        <translation>долл.</translation>
    </message>
    <message>
        <source>EUR</source>
        <translation>евро</translation>
    </message>
    <message>
        <source>TJS</source>
        <translation>сомони</translation>
    </message>
    <message>
        <source>UZS</source>
        <translation>сум</translation>
    </message>
    <message>
        <source>KZT</source>
        <translation>тенге</translation>
    </message>
    <message>
        <source>KGS</source>
        <translation>сом</translation>
    </message>
    <message>
        <source>BYN</source>
        <translation>бел. руб.</translation>
    </message>
    <message>
        <source>UAH</source>
        <translation>грн</translation>
    </message>
    <message>
        <source>AMD</source>
        <translation>драм</translation>
    </message>
    <message>
        <source>AZN</source>
        <translation>ман.</translation>
    </message>
    <message>
        <source>GEL</source>
        <translation>лари</translation>
    </message>
    <message>
        <source>MDL</source>
        <translation>лей</translation>
    </message>
    <message>
        <source>CNY</source>
        <translation>юань</translation>
    </message>
    <message>
        <source>TRY</source>
        <translation>лир</translation>
    </message>
    <message>
        <source>GBP</source>
        <translation>ф. ст.</translation>
    </message>
</context>
<context>
    <name>VoucherDetails</name>
    <message>
        <source>The voucher cannot be read</source>
        <translation>Ваучер не удалось прочитать</translation>
    </message>
    <message>
        <source>face value %1</source>
        <translation>номинал %1</translation>
    </message>
    <message>
        <source>serial %1</source>
        <translation>серийный номер %1</translation>
    </message>
    <message>
        <source>PIN %1</source>
        <translation>PIN %1</translation>
    </message>
    <message>
        <source>Voucher</source>
        <translation>Ваучер</translation>
    </message>
</context>
<context>
    <name>Ziper</name>
    <message>
        <source>Zip: add file &quot;%1&quot; to zip-arhive</source>
        <translation>Zip: добавление файла «%1» в архив</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Program is already running</source>
        <translation>Программа уже запущена</translation>
    </message>
</context>
</TS>
