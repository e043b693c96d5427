#pragma once

#include <camera/camera_global.h>

#include <QImage>
#include <QWidget>

// The live picture of the camera: the latest frame scaled into the widget,
// keeping its proportions; mirrored when asked.
class CAMERA_EXPORT VideoWidget : public QWidget
{
    Q_OBJECT

public:
    explicit VideoWidget(QWidget* parent = nullptr);
    ~VideoWidget() override;

    // Whether the workstation has a camera attached now.
    static bool haveCamera();

    void setMirrored(bool mirrored);
    bool isMirrored() const;

    // The frame shown until the next one; a null frame clears the picture.
    void setFrame(const QImage& frame);
    // The picture as shown, mirrored or not.
    QImage shownFrame() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_frame;
    bool m_mirrored = false;
};
