#pragma once

#include "editionmainform.h"

class DravikApplication;

// The Dravik edition's workspace, with the logo of setting 27
// (":/dravik.png" without it).
class DravikMainForm : public EditionMainForm
{
    Q_OBJECT

public:
    DravikMainForm(QSharedPointer<DravikApplication> application, QSharedPointer<PaymentRepository> paymentRepository,
                   QSharedPointer<PrintService> printService, QSharedPointer<PaymentService> paymentService,
                   QWidget* parent = nullptr);
    ~DravikMainForm() override;
};
