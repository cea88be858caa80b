#include "integration/dm_integracao.h"

namespace quorvel::integration {

std::string TdmIntegracao::AbrirLinhas(const std::string& sql) {
    data::SqlQuery& linhas = dmAcesso_.sqlVariant_3;
    linhas.Close();
    linhas.SetCommandText(sql);
    linhas.Open();
    try {
        return std::to_string(linhas.RecordCount());
    } catch (const std::exception&) {
        return "#####";
    }
}

ResultadoEnvio TdmIntegracao::EnviarLinha(RenovacaoToken& renovacao, const std::function<void()>& envio,
                                          const std::function<void()>& aoRenovar) {
    bool renovouEstaLinha = false;
    for (;;) {
        ResultadoEnvio r = ExecutarProtegido(envio);
        if (renovouEstaLinha) renovacao.ResultadoDoReenvio(r.TokenRecusado());
        if (r.ok || !r.TokenRecusado() || !renovacao.PodeRenovar(renovouEstaLinha)) return r;
        RenovarToken();
        renovouEstaLinha = true;
        aoRenovar();
    }
}

}  // namespace quorvel::integration
