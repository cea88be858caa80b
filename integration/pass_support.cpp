#include "data/par_geral.h"
#include "integration/background_send.h"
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

void TdmIntegracao::EnviarLinhas(const EntityDescriptor& entidade, const std::string& etapa,
                                 const PassoLinhas& passo) {
    data::SqlQuery& linhas = dmAcesso_.sqlVariant_3;
    RenovacaoToken renovacao;
    EnvioEmSegundoPlano envio;
    std::exception_ptr erroAvanco;
    int n = 0;
    for (std::optional<LinhaLida> linha = LerLinha(linhas, entidade); linha;) {
        // Between rows no send is in flight: the previous row's exchange and mapping are done.
        if (ParadaPedida())
            throw CicloInterrompido{PontoDaParada(etapa, passo.atualizacao ? "atualizar" : "inserir",
                                                  entidade.Tabela, n, passo.quantidade)};
        passo.aoIniciar(++n);

        const LinhaLida& atual = *linha;
        // The row's request goes out while the next row is read; a resend after a renewal is
        // sent from here.
        std::int32_t id = 0;
        envio.Iniciar([&passo, &atual, &id, token = Parametro(data::ParGeralToken)] {
            id = passo.troca(atual, token);
        });
        std::optional<LinhaLida> proxima = LerProxima(linhas, entidade, erroAvanco);
        bool primeiroEnvio = true;
        const ResultadoEnvio r = EnviarLinha(
            renovacao,
            [&] {
                if (primeiroEnvio) {
                    primeiroEnvio = false;
                    envio.Aguardar();
                } else {
                    id = passo.troca(atual, Parametro(data::ParGeralToken));
                }
                passo.aoEnviar(atual, id);
            },
            passo.aoRenovar);
        if (!r.ok) {
            ++QtdeErros;
            passo.aoFalhar(atual, r);
            RegistrarFalha(entidade, passo.atualizacao, atual.Chave(entidade));
        }
        if (erroAvanco) std::rethrow_exception(erroAvanco);
        linha = std::move(proxima);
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
