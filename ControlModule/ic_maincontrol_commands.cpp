/*
 * Turns user-level lamp, filter and lens requests into control frames, and answers state queries
 * for the rest of the controller. Lamp and filter requests become lists of Data_Bits built here,
 * mapped through filterByte. They go out through m_context under CmdGelLight or CmdMultLight. Lamp
 * and filter state queries delegate to m_context, partly through its echoes() record. Lens and
 * focus calls hand off to m_lens, along with the matching gel, WB or mult flow object.
 */
#include "ic_maincontrol.h"

#include "boardechoes.h"
#include "flowcontext.h"
#include "gelflow.h"
#include "lensflow.h"
#include "machinemodel.h"
#include "multflow.h"
#include "tsframe.h"
#include "tsframestore.h"
#include "wbtsflow.h"

#include <QDebug>

// Any position not listed logs a message and yields FilterUnknown. The light-change methods below
// still append that byte to their command unchanged.
Data_Bits IC_MainControl::filterByte(int pos)
{
    switch (pos) {
    case EnumOBJ::NoFilter: return Filter0;
    case EnumOBJ::F_535nm: return Filter535;
    case EnumOBJ::F_590nm: return Filter590;
    case EnumOBJ::F_605nm: return Filter605;
    case EnumOBJ::F_700nm: return Filter700;
    // One wheel slot carries both the 840 nm and the 715 nm filter.
    case EnumOBJ::F_840nm: return Filter715_840;
    case EnumOBJ::F_715nm: return Filter715_840;
    case EnumOBJ::F_810nm: return Filter810;
    case EnumOBJ::F_Reset: return FilterReset;
    default:
        qDebug() << "Unknow FilterType.";
        return FilterUnknown;
    }
}

void IC_MainControl::lightChange(bool on)
{
    m_context->lightChange(on);
}

void IC_MainControl::lightCmd(int lightType, bool on)
{
    m_context->lightCmd(lightType, on);
}

// Returns -1 when there is no frame store, no current frame, or a zero spare word. Otherwise it
// converts microseconds to milliseconds; for example, 25000 becomes 25.0.
double IC_MainControl::tucsenFrameExposure() const
{
    // A camera that tells it puts the frame's exposure (microseconds) in the record's spare word.
    TsFrameStore* frames = m_context->tucsenFrames();
    const TsFramePtr frame = frames ? frames->currentFrame() : nullptr;
    if (!frame || frame->record()->uiReserved == 0)
        return -1;
    return frame->record()->uiReserved / 1000.0;
}

int IC_MainControl::litLight() const
{
    return m_context->litLight();
}

bool IC_MainControl::lightCommandPending() const
{
    return m_context->lightCommandPending();
}

bool IC_MainControl::lampsUncertain() const
{
    return m_context->lampsUncertain();
}

// The confirmed, uncertain and pending filter, lens and door queries all read the context's
// echoes() object rather than any state kept in this class.
int IC_MainControl::confirmedFilter() const
{
    return m_context->echoes().filterPosition();
}

bool IC_MainControl::filterUncertain() const
{
    return m_context->echoes().filterUncertain();
}

bool IC_MainControl::filterCommandPending() const
{
    return m_context->echoes().filterCommandPending();
}

int IC_MainControl::confirmedLens() const
{
    return m_context->echoes().lensPosition();
}

bool IC_MainControl::confirmedDoorOpen() const
{
    return m_context->echoes().doorOpen();
}

// Every other lamp is switched off before the chosen one is switched on, and the filter byte goes
// last. For example, UV254 with autoMatchFilter and F_590nm sends SourceOff, UV302_1Off,
// UV302_2Off, UV365Off, UV254On, Filter590. An unlisted lightType adds no lamp bytes, so only the
// filter byte, if any, is sent.
void IC_MainControl::_GelTSLightChanged(int lightType, bool autoMatchFilter, int pos)
{
    QList<Data_Bits> data;
    switch (lightType) {
    case EnumOBJ::White: data << UV302_1Off << UV302_2Off << UV254Off << UV365Off << SourceOn; break;
    case EnumOBJ::UV302C: data << SourceOff << UV302_2Off << UV254Off << UV365Off << UV302_1On; break;
    case EnumOBJ::UV254: data << SourceOff << UV302_1Off << UV302_2Off << UV365Off << UV254On; break;
    case EnumOBJ::UV365: data << SourceOff << UV302_1Off << UV302_2Off << UV254Off << UV365On; break;
    default: break;
    }
    if (autoMatchFilter)
        data << filterByte(pos);
    m_context->sendLightCmd(CmdGelLight, data);
}

// Same pattern as the gel version for the six multi-channel lamps. Each case lists the other five
// as off and the chosen one last.
void IC_MainControl::_MultTSLightChanged(int lightType, bool autoMatchFilter, int pos)
{
    QList<Data_Bits> data;
    switch (lightType) {
    case EnumOBJ::White:
        data << RedLampOff << GreenLampOff << BlueLampOff << NIR660Off << NIR740Off << SourceOn;
        break;
    case EnumOBJ::R625nm:
        data << GreenLampOff << BlueLampOff << NIR660Off << NIR740Off << SourceOff << RedLampOn;
        break;
    case EnumOBJ::G520nm:
        data << RedLampOff << BlueLampOff << NIR660Off << NIR740Off << SourceOff << GreenLampOn;
        break;
    case EnumOBJ::B470nm:
        data << RedLampOff << GreenLampOff << NIR660Off << NIR740Off << SourceOff << BlueLampOn;
        break;
    case EnumOBJ::IR660nm:
        data << RedLampOff << GreenLampOff << BlueLampOff << SourceOff << NIR740Off << NIR660On;
        break;
    case EnumOBJ::IR740nm:
        data << RedLampOff << GreenLampOff << BlueLampOff << SourceOff << NIR660Off << NIR740On;
        break;
    default:
        break;
    }
    if (autoMatchFilter)
        data << filterByte(pos);
    m_context->sendLightCmd(CmdMultLight, data);
}

void IC_MainControl::_MultiLightCmd(int lightType, bool on)
{
    qDebug() << "执行到此处";
    QList<Data_Bits> data;
    // Only models reported by hasSingleMultLamps get a single on/off byte, and an unlisted lamp
    // returns without sending. On other models, data stays empty and CmdMultLight is still sent
    // with no bytes.
    if (MachineModel::hasSingleMultLamps(authorityType())) {
        switch (lightType) {
        case EnumOBJ::White: data << (on ? SourceOn : SourceOff); break;
        case EnumOBJ::R625nm: data << (on ? RedLampOn : RedLampOff); break;
        case EnumOBJ::G520nm: data << (on ? GreenLampOn : GreenLampOff); break;
        case EnumOBJ::B470nm: data << (on ? BlueLampOn : BlueLampOff); break;
        case EnumOBJ::IR660nm: data << (on ? NIR660On : NIR660Off); break;
        case EnumOBJ::IR740nm: data << (on ? NIR740On : NIR740Off); break;
        default: return;
        }
    }
    m_context->sendLightCmd(CmdMultLight, data);
}

void IC_MainControl::_GelTSFilterChanged(int pos)
{
    // A filter-only change sends just the wheel byte under the gel light command.
    m_context->sendLightCmd(CmdGelLight, {filterByte(pos)});
}

void IC_MainControl::_MultTSFilterChanged(int pos)
{
    // The mult path reuses the gel one, so its filter byte also travels under CmdGelLight.
    _GelTSFilterChanged(pos);
}

void IC_MainControl::lensCmd(Ctrl_Bits ctrl_bit, QList<Data_Bits> bitsList)
{
    // Passes the caller's control and data bits straight to sendFrame, without the light-command
    // path.
    m_context->sendFrame(ctrl_bit, bitsList);
}

void IC_MainControl::lensCtrl(int value)
{
    m_lens->lensCtrl(value);
}

void IC_MainControl::_FocusChanged(int value)
{
    m_lens->focusChanged(value);
}

void IC_MainControl::stopAutoFocus()
{
    // All three flow objects are handed over together, so the lens object receives every module's
    // flow at once.
    m_lens->stopAutoFocus({m_gel.get(), m_wbTS.get(), m_mult.get()});
}

void IC_MainControl::_WBTSSpacecomAtFocus()
{
    // Each module's variant passes its own EnumOBJ tag with its matching flow.
    m_lens->spacecomAtFocus(EnumOBJ::WB, *m_wbTS);
}

void IC_MainControl::_GelTSSpacecomAtFocus()
{
    m_lens->spacecomAtFocus(EnumOBJ::Gel, *m_gel);
}

void IC_MainControl::_MultTSSpacecomAtFocus()
{
    m_lens->spacecomAtFocus(EnumOBJ::Mult, *m_mult);
}
