/*
 * Makes the library's value types known to Qt at run time, each under the text written beside it.
 * The one function keeps no state and its calls don't depend on each other's order. It has to run
 * before a queued delivery that needs one of these types, because Qt copies queued arguments by
 * their registered type and drops the call when it doesn't know the type.
 */
#include <common/commonmetatypes.h>

#include <common/attribute.h>
#include <common/cashoperation.h>
#include <common/cashrefillinfo.h>
#include <common/command.h>
#include <common/commandstate.h>
#include <common/commandtype.h>
#include <common/disposablecoderesultcode.h>
#include <common/encashment.h>
#include <common/fieldlist.h>
#include <common/findedpayment.h>
#include <common/payment.h>
#include <common/paymentresultcode.h>
#include <common/paymentstatecode.h>
#include <common/paymentstatetype.h>
#include <common/printablepaymentreceipt.h>
#include <common/provider.h>
#include <common/reportitem.h>
#include <common/reportprovideritem.h>
#include <common/requestresultcode.h>
#include <common/settingkey.h>
#include <common/userinfo.h>

void registerCommonMetaTypes()
{
    qRegisterMetaType<UserInfo>("UserInfo");
    qRegisterMetaType<Payment>("Payment");
    qRegisterMetaType<Provider>("Provider");
    // A list needs a registration of its own: knowing Attribute by name does not make the name
    // AttributeList known.
    qRegisterMetaType<AttributeList>("AttributeList");
    qRegisterMetaType<Attribute>("Attribute");
    qRegisterMetaType<ReportItem>("ReportItem");
    qRegisterMetaType<ReportProviderItem>("ReportProviderItem");
    qRegisterMetaType<ReportProviderItemList>("ReportProviderItemList");
    // Nested enumerations are registered with their class in the name, since several are called
    // CodeId and the bare word would not tell them apart. A signal or slot signature given as text
    // has to spell the type the same way to find it.
    qRegisterMetaType<PaymentResultCode::CodeId>("PaymentResultCode::CodeId");
    qRegisterMetaType<RequestResultCode::CodeId>("RequestResultCode::CodeId");
    qRegisterMetaType<DisposableCodeResultCode::CodeId>("DisposableCodeResultCode::CodeId");
    qRegisterMetaType<PaymentStateCode::CodeId>("PaymentStateCode::CodeId");
    qRegisterMetaType<PaymentStateType::TypeId>("PaymentStateType::TypeId");
    qRegisterMetaType<CommandType::TypeId>("CommandType::TypeId");
    qRegisterMetaType<CommandState::StateId>("CommandState::StateId");
    qRegisterMetaType<SettingKey::Id>("SettingKey::Id");
    qRegisterMetaType<FindedPayment>("FindedPayment");
    qRegisterMetaType<FindedPaymentList>("FindedPaymentList");
    qRegisterMetaType<PrintablePaymentReceipt>("PrintablePaymentReceipt");
    qRegisterMetaType<Command>("Command");
    qRegisterMetaType<Field>("Field");
    qRegisterMetaType<FieldList>("FieldList");
    qRegisterMetaType<FieldShortInfo>("FieldShortInfo");
    qRegisterMetaType<CashOperation>("CashOperation");
    qRegisterMetaType<CashRefillInfo>("CashRefillInfo");
    qRegisterMetaType<Encashment>("Encashment");
}
