#pragma once

#include "editionmainform.h"

class VelmontApplication;

// The Velmont edition's workspace, with the logo of setting 25
// (":/Velmont.png" without it).
class VelmontMainForm : public EditionMainForm
{
    Q_OBJECT

public:
    VelmontMainForm(QSharedPointer<VelmontApplication> application,
                    QSharedPointer<PaymentRepository> paymentRepository, QSharedPointer<PrintService> printService,
                    QSharedPointer<PaymentService> paymentService, QWidget* parent = nullptr);
    ~VelmontMainForm() override;
};
